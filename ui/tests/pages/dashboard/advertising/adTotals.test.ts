// The advertising totals of the worked example, of all-zero rows, and their series per date.
import { describe, expect, it } from "vitest";
import { buildAdSeries, computeAdTotals } from "../../../../src/pages/dashboard/advertising/adTotals";
import { campaignDays } from "../../../oracle/campaigns";
import { cabinet, campaign, worked } from "./fixtures";

describe("computeAdTotals", () => {
  it("gives every figure of the worked example", () => {
    const totals = computeAdTotals([worked], 80, cabinet);
    expect(totals).toMatchObject({
      ctr: 2,
      cpc: 10,
      cr: 10,
      roas: 4,
      ad_profit: 6_000,
      cpo: 100,
      theoretical_buyouts: 16,
      cps: 125,
      cpl: 40,
      rpm: 800,
      c1000: 5,
      o1000: 2,
      drr: 25,
      acos: 25,
      cpm: 200,
      tacoo: 5,
      blended_cpo: 20,
    });
    expect(totals.tacos).toBeCloseTo(6.67, 2);
  });

  it("gives zeros and no NaN on all-zero rows", () => {
    const totals = computeAdTotals([campaign()], 0, { orderRevenue: 0, orderCount: 0, salesRevenue: 0 });
    for (const value of Object.values(totals)) expect(value).toBe(0);
  });

  it("builds per-date series with the cabinet figures of the same date", () => {
    const rows = [campaign({ date: "2025-03-02", sum: 100, orders: 2 }), campaign({ date: "2025-03-01", sum: 50, orders: 1 })];
    const days = { dates: ["2025-03-01", "2025-03-02"], sums: { заказы_шт: [10, 4] }, means: {} };
    const series = buildAdSeries(campaignDays(rows, null, null), days, 50);
    expect(series.dates).toEqual(["2025-03-01", "2025-03-02"]);
    expect(series.series.spend).toEqual([50, 100]);
    expect(series.series.ad_share).toEqual([10, 50]);
    expect(series.series.blended_cpo).toEqual([5, 25]);
    expect(series.series.cps).toEqual([100, 100]);
  });
});
