// The native failures of the vault's archive import and snapshot commands (their fixed English
// texts) in the seller's words: one mapping for every page that calls them — the first-run wizard,
// the settings' import and snapshot sections, the recovery page. A text it does not know (a
// Russian refusal, the storage's own) comes back as it came.
import { countRu, pluralRu } from "./plural";

type Mapping = [RegExp, (match: RegExpMatchArray) => string];

const DAMAGED = "Архив повреждён (не совпадает контрольная сумма). Попробуйте другой ZIP или создайте новый Export.";

const MAPPINGS: Mapping[] = [
  [/^Schema version mismatch: DB has v/, () => "Архив был сделан более новой версией Quillon — обновите приложение и попробуйте снова."],
  [/is newer than what this build understands/, () => "Формат архива слишком новый — обновите приложение."],
  [/sha256 mismatch|^Integrity check failed: /, () => DAMAGED],
  [/^Archive manifest is malformed or missing: /, () => "В архиве нет корректного manifest.json — это не ZIP от Quillon. Проверьте файл."],
  [/^ZIP error: /, () => "Файл не читается как ZIP-архив. Выберите архив, созданный через «Экспорт Vault»."],
  [
    /^Vault id mismatch: archive was exported from vault (.*), current vault is (.*)$/s,
    ([, archive, current]) => `Архив выгружен из другого vault (${archive}), текущий vault — ${current}.`,
  ],
  [
    /^Import refused: current vault is not empty \((\d+) rows across (\d+) tables\)/,
    ([, rows, tables]) =>
      `Импорт отклонён: в текущей БД ${countRu(Number(rows), "строка", "строки", "строк")} в ${tables} ${pluralRu(Number(tables), "таблице", "таблицах", "таблицах")}.`,
  ],
  [/^Snapshot not found: (.*)$/s, ([, id]) => `Snapshot ${id} не найден.`],
  [/^Snapshot file is corrupt: /, () => "Файл snapshot'а повреждён — выберите другой snapshot."],
  [/^Migration dry-run failed \(primary DB not touched\): (.*)$/s, ([, detail]) => `Пробная миграция не удалась, основная БД не тронута: ${detail}`],
  [/^Migration v(\d+) failed: (.*)$/s, ([, version, detail]) => `Миграция v${version} не удалась: ${detail}`],
  [/^IO error at (.+?): /s, ([, path]) => `Не удалось прочитать или записать файл ${path}.`],
  [/^IO error: /, () => "Не удалось прочитать или записать файл."],
  [/^SQLite error: (.*)$/s, ([, detail]) => `Ошибка базы данных: ${detail}`],
  [/^import finished but reopen failed: (.*)$/s, ([, detail]) => `Импорт завершён, но база данных не открылась заново: ${detail}`],
  [/^restore completed but reopen failed: (.*)$/s, ([, detail]) => `Восстановление завершено, но база данных не открылась заново: ${detail}`],
];

/** The native failure's text as the seller reads it. */
export function vaultFailureText(native: string): string {
  for (const [pattern, text] of MAPPINGS) {
    const match = native.match(pattern);
    if (match) return text(match);
  }
  return native;
}
