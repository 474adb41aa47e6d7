// The CSV export's groups of tables and their choice.
import { describe, expect, it } from "vitest";
import { ALL_CSV_TABLES, CSV_GROUPS, groupAllChosen, toggleGroup } from "../../../../src/pages/settings/database/csvTables";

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
