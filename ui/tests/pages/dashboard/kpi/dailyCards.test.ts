// The card values of the daily set.
import { describe, expect, it } from "vitest";
import { metricSeries } from "../../../../src/pages/dashboard/aggregate";
import { DAILY_VALUE_KEYS, dailyModels, type DailyKpiInputs } from "../../../../src/pages/dashboard/kpi/dailyCards";
import type { StockRow } from "../../../../src/pages/dashboard/types";
import { comparisonAnswer, seriesAnswer, type OldComparison } from "../../../oracle/answers";
import { fromTotals } from "../../../oracle/dailyCards";
import type { MetricRow } from "../../../oracle/rows";
import { stockDays } from "../../../oracle/stocks";

describe("the daily cards", () => {
  const metric = (date: string, product_id: number, key: string, value: number): MetricRow => ({
    date,
    product_id,
    product_name: "",
    metric: key,
    value,
    unit: "",
    source: "",
  });
  const stock = (nm_id: number, stock_count: number, stock_sum: number) => ({ nm_id, stock_count, stock_sum }) as StockRow;
  /** The period's figures as the native side answers them for these totals. */
  const figures = (totals: Record<string, number>) => ({ totals, roi: fromTotals("roi", totals), roce: fromTotals("roce", totals) });
  const previous = (comparison: OldComparison) => comparisonAnswer(comparison, null);
  /** The day before's stock as the native side sums it for the SKU of `overrides`. */
  const dayBefore = (rows: StockRow[], overrides: Partial<DailyKpiInputs>) =>
    stockDays(rows.map((row) => ({ ...row, date: "2025-03-01" })), overrides.skuId ?? null);
  const inputs = (overrides: Partial<DailyKpiInputs> = {}, dayBeforeRows = [stock(1, 4, 400)]): DailyKpiInputs => ({
    figures: figures({
      выкупы_руб: 1000,
      чистая_прибыль_руб: 200,
      комиссия_факт_руб: -100,
      себестоимость_товара_руб: 400,
      налог_руб: 100,
      заказы_руб: 1500,
      заказы_шт: 12,
    }),
    comparison: previous({
      insufficient_data: false,
      data_min_date: "2025-01-01",
      prev_analytics: [],
      prev_metrics: [metric("2025-03-01", 1, "выкупы_руб", 800), metric("2025-03-01", 1, "чистая_прибыль_руб", -50)],
    }),
    stocksYesterday: [stock(1, 5, 500), stock(2, 7, 700)],
    stockDayBefore: dayBefore(dayBeforeRows, overrides),
    sparklineSeries: { dates: [], series: {} },
    skuId: null,
    helpMap: {},
    helpMode: false,
    isCharted: () => false,
    ...overrides,
  });

  it.each([
    ["revenue", { valueText: "1\u00a0000", unit: "руб", tone: null, delta: { text: "↑ +25,0%", sentiment: "good" } }],
    ["net", { valueText: "200", tone: "positive", delta: { text: "↑ +500,0%", sentiment: "good" } }],
    ["roi", { valueText: "33,3", unit: "%", tone: "positive" }],
    ["roce", { valueText: "50,0", unit: "%" }],
    ["stock", { valueText: "1\u00a0200", dual: { valueText: "12", unit: "шт", delta: { text: "↑ +200,0%", sentiment: "neutral" } } }],
    ["orders", { valueText: "1\u00a0500", dual: { valueText: "12", unit: "шт", delta: { text: "new" } } }],
  ])("%s", (id, expected) => expect(dailyModels(inputs()).card(id)).toMatchObject(expected));

  it("restricts the stocks to the SKU and has no previous value without a usable comparison", () => {
    expect(dailyModels(inputs({ skuId: 2 })).card("stock")).toMatchObject({ valueText: "700", dual: { valueText: "7", delta: { text: "new" } } });
    const insufficient = inputs({ comparison: previous({ insufficient_data: true, data_min_date: "", prev_metrics: [], prev_analytics: [] }) });
    expect(dailyModels(insufficient).card("revenue").delta).toBeNull();
    expect(dailyModels(inputs({}, [])).card("stock").delta).toBeNull();
    expect(dailyModels(inputs({ stockDayBefore: null })).card("stock").delta).toBeNull();
  });

  it("draws the last 42 points of a sparkline with a non-zero point, and the help only in help mode", () => {
    const rows = Array.from({ length: 50 }, (_, day) => metric(`2025-01-${String(day + 1).padStart(2, "0")}`, 1, "выкупы_руб", day));
    const series = metricSeries(seriesAnswer(rows), DAILY_VALUE_KEYS);
    const entry = { metric: "выкупы_руб", title: "Выручка", description: "", formula: "", interpretation: "" };
    const models = dailyModels(inputs({ sparklineSeries: series, helpMode: true, helpMap: { выкупы_руб: entry } }));
    expect(models.card("revenue").sparkline).toMatchObject({ sentiment: "good", unit: "руб" });
    expect(models.card("revenue").sparkline!.points).toEqual(Array.from({ length: 42 }, (_, index) => index + 8));
    expect(models.card("revenue").help).toBe(entry);
    expect(models.card("net").sparkline).toBeUndefined();
    expect(dailyModels(inputs({ sparklineSeries: series })).card("revenue").help).toBeNull();
  });
});
