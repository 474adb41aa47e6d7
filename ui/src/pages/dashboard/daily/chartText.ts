// Number texts the daily charts share: the chart group and the tooltip value of a key.
import { formatDecimal, formatPercent, formatUpToDecimals } from "../../../shared/format";
import { isPercentMetric } from "../aggregate";

/** The one chart group of the daily tab: its axis pointers move together. */
export const DASHBOARD_CHART_GROUP = "dashboardCharts";

/** Up to one decimal, without a trailing ",0". */
export const upToOneDecimal = (value: number): string => formatUpToDecimals(value);

/** A charted value as the tooltip writes it, by the kind its key names. */
export function valueByKey(key: string, value: number): string {
  if (isPercentMetric(key)) return formatPercent(value);
  if (key.includes("_руб")) return `${upToOneDecimal(value)} ₽`;
  if (key.includes("_шт")) return `${Math.round(value)} шт`;
  if (key.includes("_дн")) return `${formatDecimal(value, 1)} дн`;
  return upToOneDecimal(value);
}

const ROUBLES = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 0 });

/** Whole roubles grouped the Russian way ("1 800"). */
export const roubles = (value: number): string => ROUBLES.format(Math.round(value));
