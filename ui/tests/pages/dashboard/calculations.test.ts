// The dashboard's pure pieces: period totals and series, funnel totals, periods, deltas and the
// sparkline's geometry.
import { describe, expect, it } from "vitest";
import {
  aggregatePeriodMetrics,
  buildMetricSeries,
  currentFunnel,
  funnelTotals,
  previousFunnel,
} from "../../../src/pages/dashboard/aggregate";
import { chartPeriod, precedingPeriod, presetRange, sparklinePeriod } from "../../../src/pages/dashboard/filters";
import { buildHelpMap } from "../../../src/pages/dashboard/help";
import { metricDelta } from "../../../src/pages/dashboard/kpi/delta";
import { popoverPosition } from "../../../src/pages/dashboard/kpi/HelpPopover";
import { nearestIndex, sparkDate, sparkGeometry, sparkValue } from "../../../src/pages/dashboard/kpi/sparkline";
import type { AnalyticsRow, MetricRow } from "../../../src/pages/dashboard/types";

const row = (date: string, product_id: number, metric: string, value: number | null): MetricRow => ({
  date,
  product_id,
  product_name: `p${product_id}`,
  metric,
  value,
  unit: "",
  source: "test",
});

const GROSS = "маржинальность_валовая_(без рекламы)_pct";

describe("aggregatePeriodMetrics", () => {
  const rows = [
    row("2025-03-01", 1, "выкупы_руб", 600),
    row("2025-03-01", 2, "выкупы_руб", 400),
    row("2025-03-01", 1, "затраты_рекламу_руб", 100),
    row("2025-03-02", 2, "затраты_рекламу_руб", 23),
    row("2025-03-01", 1, "заказы_шт", 3),
    row("2025-03-02", 1, "заказы_шт", null),
    // weighted by the product-day's revenue: (30 × 600 + 20 × 400) / 1000 = 26
    row("2025-03-01", 1, GROSS, 30),
    row("2025-03-01", 2, GROSS, 20),
    // no revenue that day, and a zero value: neither counts
    row("2025-03-02", 1, GROSS, 90),
    row("2025-03-01", 3, GROSS, 0),
    row("2025-03-01", 1, "drr_к_заказам_pct", 55),
    row("2025-03-01", 1, "оборачиваемость_дн", 99),
    row("2025-03-02", 1, "оборачиваемость_дн", 10),
    row("2025-03-02", 2, "оборачиваемость_дн", 20),
    row("2025-03-02", 3, "оборачиваемость_дн", 0),
    row("2025-03-01", 1, "выкуп_%", 80),
    row("2025-03-01", 1, "roi", 12),
  ];
  const totals = aggregatePeriodMetrics(rows);

  it.each([
    ["выкупы_руб", 1000],
    ["затраты_рекламу_руб", 123],
    ["заказы_шт", 3],
    [GROSS, 26],
    ["drr_к_заказам_pct", 12.3],
    ["оборачиваемость_дн", 15],
    ["рентабельность_чистая_(чистая, с учетом рекламы)_pct", 0],
  ])("%s = %d", (key, value) => expect(totals[key]).toBeCloseTo(value, 10));

  it("gives other percentage metrics no total", () => {
    expect(totals).not.toHaveProperty("выкуп_%");
    expect(totals).not.toHaveProperty("roi");
  });

  it("keeps the weighted DRR without revenue", () => {
    expect(aggregatePeriodMetrics([row("2025-03-01", 1, "drr_к_заказам_pct", 55)])["drr_к_заказам_pct"]).toBe(0);
  });
});

describe("buildMetricSeries", () => {
  it("sums per sorted date, averages the weighted metrics by that date's revenue, 0 where none", () => {
    const rows = [
      row("2025-03-02", 1, "выкупы_руб", 300),
      row("2025-03-02", 2, "выкупы_руб", 100),
      row("2025-03-02", 1, GROSS, 40),
      row("2025-03-02", 2, GROSS, 0),
      row("2025-03-01", 1, "выкупы_руб", 50),
      row("2025-03-01", 2, GROSS, 10),
    ];
    expect(buildMetricSeries(rows, ["выкупы_руб", GROSS, "налог_руб"])).toEqual({
      dates: ["2025-03-01", "2025-03-02"],
      series: { выкупы_руб: [50, 400], [GROSS]: [0, 40], налог_руб: [0, 0] },
    });
  });
});

describe("funnel totals", () => {
  const funnel = (period: string, nm_id: number, metric: string, value: number): AnalyticsRow => ({
    business_date: "2025-03-01",
    nm_id,
    period,
    metric,
    value,
  });
  const rows = [
    funnel("selected", 1, "OpenCount", 200),
    funnel("selected", 1, "CartCount", 50),
    funnel("selected", 1, "OrderCount", 10),
    funnel("selected", 2, "OpenCount", 100),
    funnel("past", 1, "OpenCount", 999),
  ];

  it("sums one period under the SKU filter with its conversions", () => {
    expect(funnelTotals(rows, "selected", 1)).toMatchObject({ views: 200, cart: 50, orders: 10, viewToCart: 25, cartToOrder: 20 });
    expect(funnelTotals(rows, "selected", null).views).toBe(300);
  });

  it("takes the buyouts from the metric totals", () => {
    expect(currentFunnel(rows, { выкупы_шт: 4 }, 1)).toMatchObject({ buyouts: 4, orderToBuyout: 40, total: 2 });
  });

  it("has a previous funnel only from a usable comparison with analytics rows", () => {
    const comparison = { insufficient_data: false, prev_analytics: rows, prev_metrics: [row("2025-02-28", 1, "выкупы_шт", 3)] };
    expect(previousFunnel(comparison, null)).toMatchObject({ views: 999, buyouts: 3 });
    expect(previousFunnel({ ...comparison, insufficient_data: true }, null)).toBeNull();
    expect(previousFunnel(null, null)).toBeNull();
  });

  it("counts each product-day's orders once, from the funnel's own rows beside the stock report's", () => {
    // One product-day as the funnel and the stock report both describe it.
    const day = (period: string, stockPeriod: string, orders: number): AnalyticsRow[] => [
      funnel(period, 1, "OpenCount", 45),
      funnel(period, 1, "CartCount", 34),
      funnel(period, 1, "OrderCount", orders),
      funnel(period, 1, "BuyoutCount", 19),
      funnel(stockPeriod, 1, "StocksMp", 50),
      funnel(stockPeriod, 1, "OrderCount", 100),
      funnel(stockPeriod, 1, "BuyoutCount", 150),
    ];
    const cases = [
      { name: "the selected period", funnel: currentFunnel(day("selected", "stocks", 19), { выкупы_шт: 12 }, null) },
      { name: "a product filter", funnel: currentFunnel(day("selected", "stocks", 19), { выкупы_шт: 12 }, 1) },
      {
        name: "the previous period",
        funnel: previousFunnel({ insufficient_data: false, prev_analytics: day("past", "stocks", 19), prev_metrics: [row("2025-02-28", 1, "выкупы_шт", 12)] }, null),
      },
    ];
    for (const { name, funnel: totals } of cases) {
      expect(totals, name).toMatchObject({ views: 45, cart: 34, orders: 19, buyouts: 12 });
      expect(totals!.cartToOrder, name).toBeCloseTo(55.88, 2);
      expect(totals!.cartToOrder, name).toBeLessThanOrEqual(100);
    }
  });
});

describe("periods", () => {
  const yesterday = "2025-03-15";

  it.each([
    ["1d", { from: "2025-03-15", to: "2025-03-15" }],
    ["7d", { from: "2025-03-09", to: "2025-03-15" }],
    ["30d", { from: "2025-02-14", to: "2025-03-15" }],
    ["month", { from: "2025-03-01", to: "2025-03-15" }],
    ["custom", null],
  ] as const)("preset %s", (preset, range) => expect(presetRange(preset, yesterday)).toEqual(range));

  it.each([
    ["an empty table", { min: "", max: "" }, { from: "2025-02-15", to: "2025-03-16" }],
    ["data from 10 days ago", { min: "2025-03-06", max: "2025-03-15" }, { from: "2025-03-06", to: "2025-03-15" }],
    ["older data", { min: "2024-01-01", max: "2025-03-15" }, { from: "2025-02-15", to: "2025-03-15" }],
  ])("the chart period of %s", (_case, range, period) => expect(chartPeriod(range, "2025-03-16")).toEqual(period));

  it.each([
    [{ from: "2024-03-10", to: "2024-03-16" }, { from: "2024-03-03", to: "2024-03-09" }],
    [{ from: "2024-03-10", to: "2024-03-10" }, { from: "2024-03-09", to: "2024-03-09" }],
    [{ from: "2024-03-01", to: "2024-03-31" }, { from: "2024-01-30", to: "2024-02-29" }],
  ])("the period before %j is %j", (period, before) => expect(precedingPeriod(period)).toEqual(before));

  it("covers 42 days for the sparklines", () => expect(sparklinePeriod("2025-03-16")).toEqual({ from: "2025-02-02", to: "2025-03-15" }));
});

describe("metricDelta", () => {
  it.each([
    ["a share falling", "drr_к_заказам_pct", 9.5, 12.0, { text: "↓ -2.5 п.п.", sentiment: "good", trend: "down" }],
    ["a share rising", GROSS, 14, 12, { text: "↑ +2.0 п.п.", sentiment: "good", trend: "up" }],
    ["roi counts as a share", "roi", 10, 12, { text: "↓ -2.0 п.п.", sentiment: "bad", trend: "down" }],
    ["money from 0", "выкупы_руб", 500, 0, { text: "new", sentiment: "good", trend: "up" }],
    ["a cost from 0", "затраты_рекламу_руб", 500, 0, { text: "new", sentiment: "bad", trend: "up" }],
    ["a lower-is-better cost falling", "логистика_общая_руб", 80, 100, { text: "↓ -20.0%", sentiment: "good", trend: "down" }],
    ["money rising", "выкупы_руб", 1500, 1000, { text: "↑ +50.0%", sentiment: "good", trend: "up" }],
    ["a negative previous", "чистая_прибыль_руб", -50, -100, { text: "↑ +50.0%", sentiment: "good", trend: "up" }],
    ["a neutral key", "налог_руб", 200, 100, { text: "↑ +100.0%", sentiment: "neutral", trend: "up" }],
    ["both zero", "выкупы_руб", 0, 0, { text: "—", sentiment: "neutral", trend: "flat" }],
    ["unchanged", "выкупы_руб", 7, 7, { text: "0.0%", sentiment: "neutral", trend: "flat" }],
    ["an advertising cost rising", "cpo", 120, 100, { text: "↑ +20.0%", sentiment: "bad", trend: "up" }],
  ])("%s", (_case, key, current, previous, delta) => expect(metricDelta(key, current, previous)).toEqual(delta));

  it("has no delta without a previous value", () => {
    expect(metricDelta("выкупы_руб", 5, null)).toBeNull();
    expect(metricDelta("выкупы_руб", 5, undefined)).toBeNull();
  });
});

describe("the sparkline", () => {
  it("draws two points across the box, the minimum at the bottom and the maximum at the top", () => {
    const { points, line, area } = sparkGeometry([10, 20]);
    expect(points).toEqual([
      { x: 1.5, y: 31 },
      { x: 238.5, y: 5 },
    ]);
    expect(line).toBe("M1.5 31 L238.5 5");
    expect(area).toBe("M1.5 31 L238.5 5 L238.5 36 L1.5 36 Z");
  });

  it("uses a range of 1 for equal values", () => {
    expect(sparkGeometry([4, 4, 4]).points.map((point) => point.y)).toEqual([31, 31, 31]);
    expect(sparkGeometry([4, 5]).points.map((point) => point.y)).toEqual([31, 5]);
  });

  it.each([
    [0, 0],
    [59, 0],
    [61, 1],
    [180, 2],
    [500, 2],
    [-5, 0],
  ])("a pointer at %d is nearest to point %d of three", (x, index) => expect(nearestIndex(x, 118.5, 3)).toBe(index));

  it("reads the tooltip date and value", () => {
    expect(sparkDate("2025-03-05")).toBe("05.03");
    expect(sparkValue(12.34, "%")).toBe("12.3%");
    expect(sparkValue(12345.6, "руб")).toBe("12\u00a0346 руб");
  });
});

describe("the help map", () => {
  it("completes the database's entries with the built-in ones, the database winning", () => {
    const mine = { metric: "roi", title: "Мой ROI", description: "", formula: "", interpretation: "" };
    const map = buildHelpMap([mine, { ...mine, metric: "выкупы_руб", title: "Выручка" }]);
    expect(map.roi.title).toBe("Мой ROI");
    expect(map.cpo.title).toBe("CPO (стоимость заказа)");
    expect(map["выкупы_руб"].title).toBe("Выручка");
    expect(Object.keys(buildHelpMap([]))).toHaveLength(25);
  });
});

describe("the help popover's place", () => {
  it.each([
    [{ left: 100, bottom: 50 }, true, { top: 56, left: 100 }],
    [{ left: 900, bottom: 50 }, true, { top: 56, left: 660 }],
    [{ left: 900, bottom: 50 }, false, { top: 56, left: 680 }],
    [{ left: 2, bottom: 0 }, false, { top: 6, left: 8 }],
  ])("an icon at %j (on a card: %s) puts the box at %j in a 1000 px window", (icon, onCard, place) =>
    expect(popoverPosition(icon, 1000, onCard)).toEqual(place),
  );
});
