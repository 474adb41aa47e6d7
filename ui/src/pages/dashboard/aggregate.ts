// What the KPI figures, charts and sparklines take from the native answers: the series of the
// charted keys out of a period's day series, and the sales funnel with its conversions.
import type { DaySeries, NativeFunnel } from "./types";

const PERCENT_KEYS = new Set(["roi", "roce", "acos", "tacoo", "tacos"]);

/** Shares and rates: summing them over rows means nothing. */
export const isPercentMetric = (key: string): boolean => key.endsWith("_pct") || key.endsWith("_%") || PERCENT_KEYS.has(key);

export const REVENUE_KEY = "выкупы_руб";

/** Averaged over product-days weighted by that product-day's revenue. */
export const WEIGHTED_METRICS = [
  "маржинальность_валовая_(без рекламы)_pct",
  "рентабельность_чистая_(чистая, с учетом рекламы)_pct",
  "drr_к_заказам_pct",
  "drr_к_выкупам_pct",
];
const WEIGHTED = new Set(WEIGHTED_METRICS);

export interface MetricSeries {
  dates: string[];
  series: Record<string, number[]>;
}

export const EMPTY_DAY_SERIES: DaySeries = { dates: [], sums: {}, means: {} };

/** A key's value on each day of `days`: a weighted share's mean, any other metric its sum (0 where none). */
export function dayValues(days: DaySeries, metric: string): number[] {
  const values = WEIGHTED.has(metric) ? days.means[metric] : days.sums[metric];
  return values ?? days.dates.map(() => 0);
}

/** Per date: a weighted metric's weighted mean over that date's products, any other metric its sum (0 where none). */
export function metricSeries(days: DaySeries, metrics: string[]): MetricSeries {
  const series: Record<string, number[]> = {};
  for (const metric of metrics) series[metric] = dayValues(days, metric);
  return { dates: days.dates, series };
}

export interface FunnelTotals {
  views: number;
  cart: number;
  orders: number;
  buyouts: number;
  wishlist: number;
  cancels: number;
  viewToCart: number;
  cartToOrder: number;
  orderToBuyout: number;
  total: number;
}

export const EMPTY_FUNNEL: FunnelTotals = {
  views: 0,
  cart: 0,
  orders: 0,
  buyouts: 0,
  wishlist: 0,
  cancels: 0,
  viewToCart: 0,
  cartToOrder: 0,
  orderToBuyout: 0,
  total: 0,
};

/** The funnel as the page names its figures. */
export const funnelOf = (funnel: NativeFunnel): FunnelTotals => ({
  views: funnel.views,
  cart: funnel.cart,
  orders: funnel.orders,
  buyouts: funnel.buyouts,
  wishlist: funnel.wishlist,
  cancels: funnel.cancels,
  viewToCart: funnel.view_to_cart,
  cartToOrder: funnel.cart_to_order,
  orderToBuyout: funnel.order_to_buyout,
  total: funnel.total,
});

/** The buyout rate of the period in percent: the current funnel's order→buyout conversion, else 0. */
export const periodBuyoutRate = (funnel: FunnelTotals): number => (funnel.orderToBuyout > 0 ? funnel.orderToBuyout : 0);
