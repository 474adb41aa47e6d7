// The vault's archive and snapshot failures as the seller reads them, on every page that shows them.
import { describe, expect, it } from "vitest";
import { vaultFailureText } from "../../src/shared/vaultFailure";

const DAMAGED = "Архив повреждён (не совпадает контрольная сумма). Попробуйте другой ZIP или создайте новый Export.";

describe("a native failure of an import or a restore", () => {
  it.each([
    ["Archive manifest is malformed or missing: x", "В архиве нет корректного manifest.json — это не ZIP от Quillon. Проверьте файл."],
    ["Schema version mismatch: DB has v14, app supports up to v13", "Архив был сделан более новой версией Quillon — обновите приложение и попробуйте снова."],
    ["Archive manifest format version v2.0 is newer than what this build understands (up to v1.0)", "Формат архива слишком новый — обновите приложение."],
    ["Integrity check failed: sha256 mismatch: manifest=a, extracted=b", DAMAGED],
    ["Integrity check failed: x", DAMAGED],
    ["ZIP error: Not a zip archive", "Файл не читается как ZIP-архив. Выберите архив, созданный через «Экспорт Vault»."],
    ["Vault id mismatch: archive was exported from vault a, current vault is b", "Архив выгружен из другого vault (a), текущий vault — b."],
    [
      "Import refused: current vault is not empty (3500 rows across 1 tables). Pass replace_existing=true to overwrite.",
      "Импорт отклонён: в текущей БД 3\u00a0500 строк в 1 таблице.",
    ],
    ["Import refused: current vault is not empty (1 rows across 2 tables). Pass replace_existing=true to overwrite.", "Импорт отклонён: в текущей БД 1 строка в 2 таблицах."],
    ["Snapshot not found: manual_1", "Snapshot manual_1 не найден."],
    ["Snapshot file is corrupt: zstd: unknown frame", "Файл snapshot'а повреждён — выберите другой snapshot."],
    ["Migration v14 failed: no such table: x", "Миграция v14 не удалась: no such table: x"],
    ["IO error at /v/data/primary.db: No space left on device", "Не удалось прочитать или записать файл /v/data/primary.db."],
    ["restore completed but reopen failed: disk I/O error", "Восстановление завершено, но база данных не открылась заново: disk I/O error"],
    ["Идёт синхронизация — импорт можно запустить после её окончания.", "Идёт синхронизация — импорт можно запустить после её окончания."],
  ])("%j reads %j", (native, shown) => expect(vaultFailureText(native)).toBe(shown));

  it("leaves no English word of a known native text", () => {
    for (const native of ["ZIP error: Not a zip archive", "Snapshot not found: x", "IO error: Permission denied"]) {
      expect(vaultFailureText(native)).not.toMatch(/error|not found|denied/i);
    }
  });
});
