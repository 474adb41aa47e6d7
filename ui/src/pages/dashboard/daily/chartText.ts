// Number texts the daily charts share: axis labels in thousands and the tooltip value of a key.
import { isPercentMetric } from "../aggregate";

/** The one chart group of the daily tab: its axis pointers move together. */
export const DASHBOARD_CHART_GROUP = "dashboardCharts";

/** Up to one decimal, without a trailing ".0". */
export const upToOneDecimal = (value: number): string => String(Math.round(value * 10) / 10);

// Up to three decimals drop what the floating point adds to a tick (0.30000000000000004) and keep
// what the tick has (0,25).
const AXIS_NUMBER = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 3, useGrouping: false });

/** An axis tick in the Russian form with the decimals it needs: "0,2", "1,35", "999"; from |v| ≥ 1000 in thousands, "1K", "12,5K". */
export const thousandsLabel = (value: number): string =>
  Math.abs(value) >= 1000 ? `${AXIS_NUMBER.format(value / 1000)}K` : AXIS_NUMBER.format(value);

/** A charted value as the tooltip writes it, by the kind its key names. */
export function valueByKey(key: string, value: number): string {
  if (isPercentMetric(key)) return `${value.toFixed(1)}%`;
  if (key.includes("_руб")) return `${upToOneDecimal(value)} ₽`;
  if (key.includes("_шт")) return `${Math.round(value)} шт`;
  if (key.includes("_дн")) return `${value.toFixed(1)} дн`;
  return upToOneDecimal(value);
}

const ROUBLES = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 0 });

/** Whole roubles grouped the Russian way ("1 800"). */
export const roubles = (value: number): string => ROUBLES.format(Math.round(value));
