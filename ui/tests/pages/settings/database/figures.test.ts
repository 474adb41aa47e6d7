// The database tab's pure figures: snapshot usage, retention input, Russian byte sizes, the CSV
// table choice, rebuild progress and the archive reports' texts.
import { describe, expect, it } from "vitest";
import { importDoneText, importFailureText, rowsInTables, type VaultImportReport } from "../../../../src/pages/settings/database/archive";
import { formatBytesRu, wipeReportLines, wipeStatusText } from "../../../../src/pages/settings/database/bytesRu";
import { ALL_CSV_TABLES, CSV_GROUPS, groupAllChosen, toggleGroup } from "../../../../src/pages/settings/database/csvTables";
import { inTableOrder, progressPercent } from "../../../../src/pages/settings/database/rebuild";
import { ttlMonthsFrom } from "../../../../src/pages/settings/database/ttl";
import { gcText, isAutomatic, usageColour, usagePercent, type VaultStatus } from "../../../../src/pages/settings/database/usage";
import { formatBytes } from "../../../../src/shared/format";

const vaultUsing = (bytes: number): VaultStatus => ({
  schema_version: 13,
  path: "/vault",
  primary_db_size_bytes: 0,
  snapshots_size_bytes: bytes,
  snapshot_count: 1,
});

describe("snapshot usage", () => {
  it.each([
    [1_000_000_000, "50.0", "#22c55e"],
    [1_600_000_000, "80.0", "#f59e0b"],
    [1_800_000_000, "90.0", "#ef4444"],
    [2_500_000_000, "100.0", "#ef4444"],
  ])("%i B is %s%% in %s", (bytes, percent, colour) => {
    expect(usagePercent(vaultUsing(bytes)).toFixed(1)).toBe(percent);
    expect(usageColour(usagePercent(vaultUsing(bytes)))).toBe(colour);
  });

  it("is 0 before the status is loaded, and the budget reads 1.86 GB", () => {
    expect(usagePercent(null)).toBe(0);
    expect(formatBytes(2_000_000_000)).toBe("1.86 GB");
  });

  it.each([
    ["auto_20261215T101010", true],
    ["manual_20261215T101010", false],
    ["pre_import", false],
    ["AUTO_x", false],
  ])("%s is automatic: %s", (id, automatic) => expect(isAutomatic(id)).toBe(automatic));

  it("says whether the clean-up removed anything", () => {
    expect(gcText({ deleted: [], kept_auto: 5, kept_manual: 1 })).toBe("Очистка не требовалась — все snapshot'ы в пределах лимитов.");
    expect(gcText({ deleted: ["a", "b"], kept_auto: 5, kept_manual: 1 })).toBe(
      "Удалено 2 старых auto-snapshot'ов. Осталось: auto=5, manual=1.",
    );
  });
});

describe("retention input", () => {
  it.each([
    ["", 0],
    ["  ", 0],
    ["0", 0],
    ["240", 240],
    [" 12 ", 12],
    ["2.5", null],
    ["241", null],
    ["-1", null],
    ["abc", null],
  ])("%j reads as %s", (text, months) => expect(ttlMonthsFrom(text)).toBe(months));
});

describe("the clean-up section's sizes and wipe texts", () => {
  it.each([
    [512, "512 Б"],
    [1536, "1.5 КБ"],
    [3_145_728, "3.00 МБ"],
    [5 * 1024 * 1024 * 1024, "5120.00 МБ"],
  ])("%i B reads %s", (bytes, text) => expect(formatBytesRu(bytes)).toBe(text));

  it("reports a wipe without a stored token as not found", () => {
    const report = { raw_files_deleted: 3, raw_bytes_freed: 1536, raw_index_rows: 3, wb_token_cleared: false, cursors_reset: 2 };
    expect(wipeStatusText(report)).toBe(
      "Кабинет очищен. Raw файлов: 3, освобождено 1.5 КБ. WB токен не найден. Sync курсоров сброшено: 2.",
    );
    expect(wipeReportLines(report)).toEqual([
      "• Raw layer: 3 файлов (1.5 КБ), 3 индекс-записей",
      "• Sync cursors сброшено: 2",
      "• WB токен: не было",
    ]);
    expect(wipeStatusText({ ...report, wb_token_cleared: true })).toContain("WB токен удалён.");
  });
});

describe("CSV table choice", () => {
  const cashFlow = CSV_GROUPS[2];

  it("offers 28 tables in 4 groups, all names distinct", () => {
    expect(CSV_GROUPS.map((group) => group.tables.length)).toEqual([10, 6, 6, 6]);
    expect(new Set(ALL_CSV_TABLES).size).toBe(28);
  });

  it("adds only a group's missing tables, after the ones already chosen, and removes all when complete", () => {
    const partly = ["orders", "dds_categories"];
    const filled = toggleGroup(partly, cashFlow);
    expect(filled).toEqual(["orders", "dds_categories", "dds_accounts", "dds_counterparties", "dds_transactions", "dds_mapping_rules", "dds_fund_allocations"]);
    expect(groupAllChosen(filled, cashFlow)).toBe(true);
    expect(toggleGroup(filled, cashFlow)).toEqual(["orders"]);
  });
});

describe("rebuild", () => {
  it.each([
    [5, 10, 50],
    [0, 0, 0],
    [1, 3, 33],
    [2, 3, 67],
  ])("%i of %i blobs is %i%%", (done, total, percent) =>
    expect(progressPercent({ current_class: "orders_geo", class_done_blobs: done, class_total_blobs: total })).toBe(percent));

  it("sends the chosen classes in the table's order", () =>
    expect(inTableOrder(new Set(["supplies", "financial_reports", "analytics"]))).toEqual(["financial_reports", "analytics", "supplies"]));
});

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
      "Импорт завершён. База импортирована, но raw-файлов не восстановлено: 1\u00a0200 (IO error at /v/raw_cache/ab/x: No space " +
        "left on device). Рекомендуется перезапустить приложение чтобы UI перечитал данные.",
    ));

  it.each([
    ["Vault id mismatch: archive a, current b", " Если архив с другой машины — включите «Разрешить импорт из чужого vault'а»."],
    ["Target vault is not empty", " Текущая БД содержит данные. Включите «Заменить существующую БД» и подтвердите."],
    ["Schema version mismatch: DB has v14", " Архив сделан более новой версией приложения — обновите app и попробуйте снова."],
    ["VaultIdMismatch and VaultNotEmpty", " Если архив с другой машины — включите «Разрешить импорт из чужого vault'а»."],
    ["zip is damaged", ""],
  ])("a failure %j gets its hint", (error, hint) => expect(importFailureText(error)).toBe(`Ошибка импорта: ${error}${hint}`));
});
