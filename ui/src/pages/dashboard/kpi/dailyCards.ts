// The card and pool-row models of the daily set: period figures with the stock rule, the previous
// values of a usable comparison, and the sparklines of the last 42 days.
import type { MetricSeries } from "../aggregate";
import type { DashboardPrevious, HelpEntry, PeriodFigures, StockDays, StockRow } from "../types";
import { catalogueEntry, dailyMetricCatalogue, type CatalogueEntry } from "./catalogues";
import { metricDelta } from "./delta";
import { kpiValueText, sparklineOf, toneOf, type KpiCardModel, type PoolRowModel } from "./models";

export interface DailyKpiInputs {
  figures: PeriodFigures;
  comparison: DashboardPrevious | null;
  stocksYesterday: StockRow[];
  /** The day before's stock under the SKU filter; none when it could not be read. */
  stockDayBefore: StockDays | null;
  /** `metricSeries` of the sparkline days under the SKU filter, for every daily value key. */
  sparklineSeries: MetricSeries;
  skuId: number | null;
  helpMap: Record<string, HelpEntry>;
  helpMode: boolean;
  isCharted: (valueKey: string) => boolean;
}

const STOCK_FIELDS: Record<string, "stock_count" | "stock_sum"> = { остаток_шт: "stock_count", остаток_руб: "stock_sum" };

/** Every value and secondary key of the daily set: the sparklines' series. */
export const DAILY_VALUE_KEYS = [
  ...new Set(dailyMetricCatalogue.entries.flatMap((entry) => [entry.valueKey, ...(entry.secondaryKey ? [entry.secondaryKey] : [])])),
];

function stockSum(stocks: StockRow[], field: "stock_count" | "stock_sum", skuId: number | null): number {
  return stocks.reduce((sum, row) => (skuId === null || row.nm_id === skuId ? sum + (row[field] ?? 0) : sum), 0);
}

/** The day's sum of the days (one day, or none under the SKU filter: 0); none when the day holds no rows at all. */
function daySum(days: StockDays | null, field: "stock_count" | "stock_sum"): number | null {
  if (!days || days.rows === 0) return null;
  return days[field].reduce((sum, value) => sum + value, 0);
}

/** ROI and ROCE of a period's figures; any other key its total, or 0. */
function fromFigures(key: string, figures: PeriodFigures): number {
  if (key === "roi") return figures.roi;
  if (key === "roce") return figures.roce;
  return figures.totals[key] ?? 0;
}

/** The value of a daily key over the selected period. */
export function dailyValue(key: string, inputs: DailyKpiInputs): number {
  const stockField = STOCK_FIELDS[key];
  if (stockField) return stockSum(inputs.stocksYesterday, stockField, inputs.skuId);
  return fromFigures(key, inputs.figures);
}

/** The value of a daily key over the preceding period; none without a usable comparison. */
export function dailyPrevious(key: string, inputs: DailyKpiInputs): number | null {
  const comparison = inputs.comparison;
  if (!comparison || comparison.insufficient_data) return null;
  const stockField = STOCK_FIELDS[key];
  if (stockField) return daySum(inputs.stockDayBefore, stockField);
  if (!comparison.figures) return null;
  return fromFigures(key, comparison.figures);
}

/** The builders the daily panel is given. */
export function dailyModels(inputs: DailyKpiInputs) {
  const figure = (key: string) => {
    const value = dailyValue(key, inputs);
    return { value, delta: metricDelta(key, value, dailyPrevious(key, inputs)) };
  };
  const entryOf = (id: string): CatalogueEntry => catalogueEntry(dailyMetricCatalogue, id)!;

  const card = (id: string): KpiCardModel => {
    const entry = entryOf(id);
    const main = figure(entry.valueKey);
    const points = inputs.sparklineSeries.series[entry.valueKey] ?? [];
    const model: KpiCardModel = {
      title: entry.title,
      valueText: kpiValueText(main.value, entry.unit),
      unit: entry.unit,
      tone: toneOf(entry.colored, main.value),
      delta: main.delta,
      charted: inputs.isCharted(entry.valueKey),
      help: inputs.helpMode ? (inputs.helpMap[entry.valueKey] ?? null) : null,
      sparkline: sparklineOf(points, inputs.sparklineSeries.dates, main.delta?.sentiment ?? "neutral", entry.unit),
    };
    if (entry.secondaryKey) {
      const second = figure(entry.secondaryKey);
      model.dual = { valueText: kpiValueText(second.value, "шт"), unit: "шт", delta: second.delta };
    }
    return model;
  };

  const poolRow = (id: string): PoolRowModel => {
    const entry = entryOf(id);
    const main = figure(entry.valueKey);
    const row: PoolRowModel = { title: entry.title, valueText: kpiValueText(main.value, entry.unit), unit: entry.unit, delta: main.delta };
    if (entry.secondaryKey) row.secondary = { valueText: kpiValueText(dailyValue(entry.secondaryKey, inputs), "шт"), unit: "шт" };
    return row;
  };

  return { card, poolRow };
}
