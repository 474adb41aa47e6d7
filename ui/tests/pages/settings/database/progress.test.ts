// The lines that tell a clearing's and an integrity check's step while they run.
import { describe, expect, it } from "vitest";
import { clearingText, integrityText } from "../../../../src/pages/settings/database/progress";

describe("clearing progress", () => {
  it.each([
    [null, "⏳ Очистка…"],
    [{ stage: "tables", table: "sync_log", table_number: 1, tables: 12, rows_deleted: 0 }, "⏳ Очистка: sync_log (1 из 12)"],
    [{ stage: "tables", table: "orders", table_number: 3, tables: 12, rows_deleted: 1 }, "⏳ Очистка: orders (3 из 12) — удалено 1 строка"],
    [{ stage: "tables", table: "orders", table_number: 3, tables: 12, rows_deleted: 22 }, "⏳ Очистка: orders (3 из 12) — удалено 22 строки"],
    [{ stage: "raw", table: "", table_number: 0, tables: 0, rows_deleted: 0 }, "⏳ Очистка: raw cache и курсоры синхронизации"],
    [{ stage: "compaction", table: "", table_number: 0, tables: 0, rows_deleted: 0 }, "⏳ Сжатие файла базы…"],
  ] as const)("tells %o as %s", (progress, text) => expect(clearingText(progress)).toBe(text));
});

describe("integrity check progress", () => {
  it.each([
    [null, "⏳ Проверка целостности…"],
    ["file", "⏳ Проверка целостности: файл базы…"],
    ["sums", "⏳ Проверка целостности: суммы дашбордов…"],
    ["later", "⏳ Проверка целостности…"],
  ])("tells the stage %s as %s", (stage, text) => expect(integrityText(stage)).toBe(text));
});
