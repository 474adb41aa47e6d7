// The health of a region's cells, its rows and the coverage summary.
import { describe, expect, it } from "vitest";
import { cellHealth, coverageSummary, regionRows } from "../../../../src/pages/logistics/priority/health";
import { type PriorityCell } from "../../../../src/pages/logistics/speed/speed";

describe("region health", () => {
  const cell = (region_id: number, wh_id: number, selection_rate: number): PriorityCell => ({
    region_id,
    region_name: `R${region_id}`,
    wh_id,
    office_name: `W${wh_id}`,
    selection_rate,
    samples: 1,
    avg_time1_days: 1,
    avg_time2_hours: 20,
  });
  it.each([
    [[0.85], "risk"],
    [[0.85, 0.25], "stable"],
    [[0.25, 0.2, 0.15, 0.1], "spread"],
    [[], "empty"],
  ])("rates %j → %s", (rates, kind) => expect(cellHealth(rates.map((rate, i) => cell(1, i, rate)))).toBe(kind));

  it("marks critical rows only among the five regions with most orders", () => {
    const demand = [1, 2, 3, 4, 5, 6].map((id) => ({ region_id: id, region_label: `R${id}`, orders: 100 - id }));
    const rows = regionRows(demand, demand.map((region) => cell(region.region_id, 1, 0.9)), [], []);
    expect(rows.map((row) => row.critical)).toEqual([true, true, true, true, true, false]);
  });

  it.each([
    [200, "over", "Избыток — не пополнять", "~200 дн"],
    [5, "crit", "Критический остаток", "~5 дн"],
  ])("30 orders and %s units: band %s", (units, band, title, days) => {
    const summary = coverageSummary(30, { nm_id: 1, units_in_fo: units, total_units: units, max_other_fo: null }, "ПФО");
    expect([summary.rateText, summary.bandKind, summary.recTitle, summary.daysText]).toEqual(["1,0", band, title, days]);
  });
});
