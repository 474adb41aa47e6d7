// The card and pool-row models of the advertising set: the current totals, the preceding
// period's (only when it has campaign rows), and the sparklines of the last 42 days.
import { catalogueEntry, adMetricCatalogue } from "../kpi/catalogues";
import { metricDelta } from "../kpi/delta";
import { kpiValueText, sparklineOf, toneOf, type KpiCardModel, type PoolRowModel } from "../kpi/models";
import type { HelpEntry } from "../types";
import { ratio, type AdSeries, type AdTotals } from "./adTotals";

export interface AdKpiInputs {
  current: AdTotals;
  /** None when the preceding period has no campaign rows. */
  previous: AdTotals | null;
  /** The period total of "заказы_шт", the whole of `ad_share`. */
  orderCount: number;
  sparkline: AdSeries;
  helpMap: Record<string, HelpEntry>;
  helpMode: boolean;
  isCharted: (valueKey: string) => boolean;
}

/** A card's value: the totals' field of its id; `ad_share` the ad orders' share of all orders. */
export function adValue(id: string, totals: AdTotals, orderCount: number): number {
  if (id === "ad_share") return ratio(totals.orders, orderCount) * 100;
  return (totals as unknown as Record<string, number>)[id] ?? 0;
}

export function adModels(inputs: AdKpiInputs) {
  const figure = (id: string) => {
    const value = adValue(id, inputs.current, inputs.orderCount);
    const previous = inputs.previous && id !== "ad_share" ? adValue(id, inputs.previous, 0) : null;
    return { value, delta: metricDelta(id, value, previous) };
  };
  const entryOf = (id: string) => catalogueEntry(adMetricCatalogue, id)!;

  const card = (id: string): KpiCardModel => {
    const entry = entryOf(id);
    const { value, delta } = figure(id);
    return {
      title: entry.title,
      valueText: kpiValueText(value, entry.unit),
      unit: entry.unit,
      tone: toneOf(entry.colored, value),
      delta,
      charted: inputs.isCharted(entry.valueKey),
      help: inputs.helpMode ? (inputs.helpMap[entry.valueKey] ?? null) : null,
      sparkline: sparklineOf(inputs.sparkline.series[entry.valueKey] ?? [], inputs.sparkline.dates, delta?.sentiment ?? "neutral", entry.unit),
    };
  };

  const poolRow = (id: string): PoolRowModel => {
    const entry = entryOf(id);
    const { value, delta } = figure(id);
    return { title: entry.title, valueText: kpiValueText(value, entry.unit), unit: entry.unit, delta };
  };

  return { card, poolRow };
}
