// The advertising totals, the diagnostics, the funnel and the campaign table as pure tables.
import { describe, expect, it } from "vitest";
import { adFunnel, stepChange } from "../../../../src/pages/dashboard/advertising/adFunnel";
import { adModels } from "../../../../src/pages/dashboard/advertising/adKpiModels";
import { buildAdSeries, computeAdTotals } from "../../../../src/pages/dashboard/advertising/adTotals";
import { adMetricsOption, adTooltipValue } from "../../../../src/pages/dashboard/advertising/adMetricsChart";
import { CAMPAIGN_COLUMNS, campaignTableRows } from "../../../../src/pages/dashboard/advertising/campaignTable";
import { diagnose } from "../../../../src/pages/dashboard/advertising/diagnostics";
import type { CampaignRow } from "../../../../src/pages/dashboard/types";
import { campaign } from "./fixtures";

const worked = campaign({ views: 10_000, clicks: 200, orders: 20, atbs: 50, sum: 2_000, sum_price: 8_000 });
const cabinet = { orderRevenue: 40_000, orderCount: 100, salesRevenue: 30_000 };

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

  it("gives cards their ad share and previous values only with preceding rows, never for ad_share", () => {
    const current = computeAdTotals([worked], 80, cabinet);
    const series = buildAdSeries([], [], 80);
    const base = { current, orderCount: 100, sparkline: series, helpMap: {}, helpMode: false, isCharted: () => false };
    const withPrevious = adModels({ ...base, previous: computeAdTotals([campaign({ ...worked, sum: 1_000 })], 80, cabinet) });
    expect(withPrevious.card("ad_share").valueText).toBe("20.0");
    expect(withPrevious.card("ad_share").delta).toBeNull();
    expect(withPrevious.card("spend").delta?.text).toBe("↑ +100.0%");
    expect(adModels({ ...base, previous: null }).card("spend").delta).toBeNull();
  });

  it("builds per-date series with the cabinet figures of the same date", () => {
    const rows = [campaign({ date: "2025-03-02", sum: 100, orders: 2 }), campaign({ date: "2025-03-01", sum: 50, orders: 1 })];
    const metric = (date: string, value: number) => ({ date, product_id: 1, product_name: "", metric: "заказы_шт", value, unit: "шт", source: "" });
    const series = buildAdSeries(rows, [metric("2025-03-01", 10), metric("2025-03-02", 4)], 50);
    expect(series.dates).toEqual(["2025-03-01", "2025-03-02"]);
    expect(series.series.spend).toEqual([50, 100]);
    expect(series.series.ad_share).toEqual([10, 50]);
    expect(series.series.blended_cpo).toEqual([5, 25]);
    expect(series.series.cps).toEqual([100, 100]);
  });
});

describe("diagnostics", () => {
  const totals = (fields: Partial<CampaignRow>) => computeAdTotals([campaign(fields)], 80, cabinet);
  it.each([
    ["CTR fell", { views: 1000, clicks: 6 }, { views: 1000, clicks: 10 }, "warning", "CTR снизился на 40% — проблемы с креативами или таргетингом"],
    ["CPC rose", { clicks: 100, sum: 1350 }, { clicks: 100, sum: 1000 }, "warning", "CPC вырос на 35% — неэффективные ставки"],
    ["CR fell", { clicks: 100, orders: 3 }, { clicks: 100, orders: 5 }, "warning", "CR снизился на 40% — трафик не конвертируется"],
    ["ROAS high", { sum: 100, sum_price: 250 }, { sum: 100 }, "success", "ROAS 2.5 — реклама прибыльна"],
    ["ROAS low", { sum: 100, sum_price: 50 }, { sum: 100 }, "warning", "ROAS 0.5 — реклама убыточна"],
  ])("%s", (_name, current, previous, kind, text) => {
    expect(diagnose(totals(current), totals(previous))).toContainEqual({ kind, text });
  });

  it("says nothing without a preceding period, nor on ROAS 0 without spend", () => {
    expect(diagnose(totals({ views: 1000, clicks: 1 }), null)).toEqual([]);
    expect(diagnose(totals({}), totals({}))).toEqual([]);
  });
});

describe("the advertising funnel", () => {
  it.each([
    [120, 100, "↑ 20.0%", true],
    [80, 100, "↓ 20.0%", false],
    [5, 0, null, null],
  ])("a step of %d against %d reads %s", (value, previous, text, rising) => {
    const change = stepChange(value, previous);
    expect(change && change.text).toBe(text);
    if (change) expect(change.rising).toBe(rising);
  });

  it("gives steps, conversions and factoids; no deltas without previous rows, no factoids without spend", () => {
    const { steps, factoids } = adFunnel([worked], [], 80);
    expect(steps.map((step) => [step.label, step.value, step.change, step.conversion?.text ?? null])).toEqual([
      ["Показы", 10_000, null, "2.0%"],
      ["Клики", 200, null, "25.0%"],
      ["Корзины", 50, null, "40.0%"],
      ["Заказы", 20, null, "80.0%"],
      ["Выкупы (теор.)", 16, null, null],
    ]);
    expect(factoids).toEqual([
      { label: "CPO", text: "100 ₽" },
      { label: "CPS", text: "125 ₽" },
      { label: "DRR", text: "25.0%" },
      { label: "ROAS", text: "4.0x" },
    ]);
    expect(adFunnel([worked], [], 0).factoids[1]).toEqual({ label: "CPS", text: "—" });
    expect(adFunnel([campaign({ views: 5 })], [], 80).factoids).toEqual([]);
  });
});

describe("the campaign table and chart", () => {
  it("groups by campaign and product and writes missing costs and buyout rate as —", () => {
    const rows = campaignTableRows([campaign({ views: 10 }), campaign({ views: 5 }), campaign({ nm_id: 222, nm_name: "" })], 0);
    expect(rows.map((row) => [row.key, row.views, row.product])).toEqual([
      ["1:111", 15, "Товар"],
      ["1:222", 0, "222"],
    ]);
    const text = (header: string) => CAMPAIGN_COLUMNS.find((column) => column.header === header)!.text(rows[0]);
    expect([text("Стоим. заказа"), text("Стоим. выкупа"), text("% выкупа")]).toEqual(["—", "—", "—"]);
  });

  it("puts small metrics on a right axis beside big ones and formats tooltips by unit", () => {
    const option = adMetricsOption({ dates: ["2025-03-01"], series: { spend: [1], ctr: [2] } }, ["spend", "ctr"]) as { yAxis: unknown[]; series: { yAxisIndex: number }[]; grid: { right: number } };
    expect(option.yAxis).toHaveLength(2);
    expect(option.series.map((series) => series.yAxisIndex)).toEqual([0, 1]);
    expect(option.grid.right).toBe(60);
    expect(adMetricsOption({ dates: [], series: {} }, ["spend"])).toBeNull();
    expect([adTooltipValue(2.345, "%"), adTooltipValue(4, "x"), adTooltipValue(3.6, "шт"), adTooltipValue(10.25, "руб")]).toEqual(["2.3%", "4.0x", "4 шт", "10.3 ₽"]);
  });
});
