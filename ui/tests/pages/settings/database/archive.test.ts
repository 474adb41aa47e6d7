// What the vault export and import sections say about their reports and failures.
import { describe, expect, it } from "vitest";
import { importDoneText, importFailureText, rowsInTables, type VaultImportReport } from "../../../../src/pages/settings/database/archive";

describe("archive texts", () => {
  it("counts rows with Russian grouping and tables by key", () =>
    expect(rowsInTables({ orders: 1000, analytics: 2500, plans: 0 })).toBe("3\u00a0500 строк в 3 таблицах"));

  const report = (migrations: number[], left_out = 0, error: string | null = null) =>
    ({ applied_migrations: migrations, raw_files_not_restored: left_out, raw_restore_error: error }) as VaultImportReport;
  it.each([
    [[], "Импорт завершён. Рекомендуется перезапустить приложение чтобы UI перечитал данные."],
    [[13, 14], "Импорт завершён (применено миграций: 13, 14). Рекомендуется перезапустить приложение чтобы UI перечитал данные."],
  ])("a success after migrations %j", (migrations, text) => expect(importDoneText(report(migrations))).toBe(text));

  it("says how many raw files a finished import left out, and why", () =>
    expect(importDoneText(report([], 1200, "IO error at /v/raw_cache/ab/x: No space left on device"))).toBe(
      "Импорт завершён. База импортирована, но raw-файлов не восстановлено: 1\u00a0200 (Не удалось прочитать или записать файл " +
        "/v/raw_cache/ab/x.). Рекомендуется перезапустить приложение чтобы UI перечитал данные.",
    ));

  it.each([
    ["Vault id mismatch: archive a, current b", " Если архив с другой машины — включите «Разрешить импорт из чужого vault'а»."],
    ["Target vault is not empty", " Текущая БД содержит данные. Включите «Заменить существующую БД» и подтвердите."],
    ["VaultIdMismatch and VaultNotEmpty", " Если архив с другой машины — включите «Разрешить импорт из чужого vault'а»."],
    ["zip is damaged", ""],
  ])("a failure %j gets its hint", (error, hint) => expect(importFailureText(error)).toBe(`Ошибка импорта: ${error}${hint}`));

  it.each([
    ["ZIP error: Not a zip archive", "Ошибка импорта: Файл не читается как ZIP-архив. Выберите архив, созданный через «Экспорт Vault»."],
    [
      "Schema version mismatch: DB has v14, app supports up to v13",
      "Ошибка импорта: Архив был сделан более новой версией Quillon — обновите приложение и попробуйте снова.",
    ],
    [
      "Import refused: current vault is not empty (5 rows across 2 tables). Pass replace_existing=true to overwrite.",
      "Ошибка импорта: Импорт отклонён: в текущей БД 5 строк в 2 таблицах. Текущая БД содержит данные. Включите «Заменить существующую БД» и подтвердите.",
    ],
  ])("a native failure %j reads in Russian", (error, shown) => expect(importFailureText(error)).toBe(shown));
});
