// The clean-up section's sizes in Russian and its wipe texts.
import { describe, expect, it } from "vitest";
import { formatBytesRu, wipeReportLines, wipeStatusText } from "../../../../src/pages/settings/database/bytesRu";

describe("the clean-up section's sizes and wipe texts", () => {
  it.each([
    [512, "512 Б"],
    [1536, "1,5 КБ"],
    [3_145_728, "3,00 МБ"],
    [5 * 1024 * 1024 * 1024, "5\u00a0120,00 МБ"],
  ])("%i B reads %s", (bytes, text) => expect(formatBytesRu(bytes)).toBe(text));

  it("reports a wipe without a stored token as not found", () => {
    const report = { raw_files_deleted: 3, raw_bytes_freed: 1536, raw_index_rows: 3, wb_token_cleared: false, cursors_reset: 2 };
    expect(wipeStatusText(report)).toBe(
      "Кабинет очищен. Raw файлов: 3, освобождено 1,5 КБ. WB токен не найден. Sync курсоров сброшено: 2.",
    );
    expect(wipeReportLines(report)).toEqual([
      "• Raw layer: 3 файла (1,5 КБ), 3 индекс-записи",
      "• Sync cursors сброшено: 2",
      "• WB токен: не было",
    ]);
    expect(wipeStatusText({ ...report, wb_token_cleared: true })).toContain("WB токен удалён.");
    expect(wipeReportLines({ ...report, raw_files_deleted: 21, raw_index_rows: 5 })[0]).toBe("• Raw layer: 21 файл (1,5 КБ), 5 индекс-записей");
  });
});
