// The dashboard's period totals, its series per metric, and the funnel totals of both periods.
import { describe, expect, it } from "vitest";
import {
  aggregatePeriodMetrics,
  buildMetricSeries,
  currentFunnel,
  funnelTotals,
  previousFunnel,
} from "./aggregate";
import type { AnalyticsRow, MetricRow } from "./rows";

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

  it("has no previous funnel from rows stored without the preceding period", () => {
    const withoutPast = rows.filter((item) => item.period !== "past");
    expect(previousFunnel({ insufficient_data: false, prev_analytics: withoutPast, prev_metrics: [] }, null)).toBeNull();
    // Product 2 has no row of the preceding period either.
    expect(previousFunnel({ insufficient_data: false, prev_analytics: rows, prev_metrics: [] }, 2)).toBeNull();
    expect(previousFunnel({ insufficient_data: false, prev_analytics: rows, prev_metrics: [] }, 1)).toMatchObject({ views: 999 });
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
