// The snapshots' share of the retention budget, its colour, the automatic ones and the clean-up's text.
import { describe, expect, it } from "vitest";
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

  it("is 0 before the status is loaded, and the budget reads 1,86 GB", () => {
    expect(usagePercent(null)).toBe(0);
    expect(formatBytes(2_000_000_000)).toBe("1,86 GB");
  });

  it.each([
    ["auto_20261215T101010", true],
    ["manual_20261215T101010", false],
    ["pre_import", false],
    ["AUTO_x", false],
  ])("%s is automatic: %s", (id, automatic) => expect(isAutomatic(id)).toBe(automatic));

  it("says whether the clean-up removed anything", () => {
    expect(gcText({ deleted: [], kept_auto: 5, kept_manual: 1 })).toBe("Очистка не требовалась — все snapshot'ы в пределах лимитов.");
    expect(["a", "a b", "a b c d e"].map((ids) => gcText({ deleted: ids.split(" "), kept_auto: 5, kept_manual: 1 }))).toEqual([
      "Удалено 1 старый auto-snapshot. Осталось: auto=5, manual=1.",
      "Удалено 2 старых auto-snapshot'а. Осталось: auto=5, manual=1.",
      "Удалено 5 старых auto-snapshot'ов. Осталось: auto=5, manual=1.",
    ]);
  });
});
