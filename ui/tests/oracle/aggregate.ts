// The period totals every KPI figure comes from, the per-date series of the charts and
// sparklines, and the sales-funnel totals. Pure functions over the rows the native side answers.
import type { AnalyticsRow, MetricRow } from "./rows";

const PERCENT_KEYS = new Set(["roi", "roce", "acos", "tacoo", "tacos"]);

/** Shares and rates: summing them over rows means nothing. */
export const isPercentMetric = (key: string): boolean => key.endsWith("_pct") || key.endsWith("_%") || PERCENT_KEYS.has(key);

export const REVENUE_KEY = "выкупы_руб";
const AD_SPEND_KEY = "затраты_рекламу_руб";
const TURNOVER_KEY = "оборачиваемость_дн";
const DRR_KEY = "drr_к_заказам_pct";

/** Averaged over product-days weighted by that product-day's revenue. */
export const WEIGHTED_METRICS = [
  "маржинальность_валовая_(без рекламы)_pct",
  "рентабельность_чистая_(чистая, с учетом рекламы)_pct",
  DRR_KEY,
  "drr_к_выкупам_pct",
];
const WEIGHTED = new Set(WEIGHTED_METRICS);

const valueOf = (row: MetricRow): number => row.value ?? 0;
const productDay = (row: MetricRow) => `${row.date}\u0000${row.product_id}`;

/** The revenue of each product-day, the weight of the weighted metrics. */
function revenueWeights(rows: MetricRow[]): Map<string, number> {
  const weights = new Map<string, number>();
  for (const row of rows) {
    if (row.metric === REVENUE_KEY) weights.set(productDay(row), (weights.get(productDay(row)) ?? 0) + valueOf(row));
  }
  return weights;
}

/** Revenue-weighted mean of one metric; only product-days with weight > 0 and a non-zero value count. */
function weightedMean(rows: MetricRow[], metric: string, weights: Map<string, number>): number {
  let weighted = 0;
  let total = 0;
  for (const row of rows) {
    if (row.metric !== metric) continue;
    const weight = weights.get(productDay(row)) ?? 0;
    const value = valueOf(row);
    if (weight > 0 && value !== 0) {
      weighted += value * weight;
      total += weight;
    }
  }
  return total > 0 ? weighted / total : 0;
}

/** The mean of the positive turnover values on the latest date that has a turnover row. */
function latestTurnover(rows: MetricRow[]): number | undefined {
  const turnover = rows.filter((row) => row.metric === TURNOVER_KEY);
  if (turnover.length === 0) return undefined;
  const latest = turnover.reduce((last, row) => (row.date > last ? row.date : last), "");
  const positive = turnover.filter((row) => row.date === latest && valueOf(row) > 0).map(valueOf);
  return positive.length ? positive.reduce((sum, value) => sum + value, 0) / positive.length : 0;
}

/** Metric key → the period total, over all products and days of `rows`. */
export function aggregatePeriodMetrics(rows: MetricRow[]): Record<string, number> {
  const totals: Record<string, number> = {};
  for (const row of rows) {
    if (isPercentMetric(row.metric) || row.metric === TURNOVER_KEY) continue;
    totals[row.metric] = (totals[row.metric] ?? 0) + valueOf(row);
  }
  const weights = revenueWeights(rows);
  for (const metric of WEIGHTED_METRICS) totals[metric] = weightedMean(rows, metric, weights);
  const revenue = totals[REVENUE_KEY] ?? 0;
  if (revenue > 0) totals[DRR_KEY] = Math.round(((totals[AD_SPEND_KEY] ?? 0) / revenue) * 1000) / 10;
  const turnover = latestTurnover(rows);
  if (turnover !== undefined) totals[TURNOVER_KEY] = turnover;
  return totals;
}

export interface MetricSeries {
  dates: string[];
  series: Record<string, number[]>;
}

/** Per date: a weighted metric's weighted mean over that date's products, any other metric its sum (0 where none). */
export function buildMetricSeries(rows: MetricRow[], metrics: string[]): MetricSeries {
  const byDate = new Map<string, MetricRow[]>();
  for (const row of rows) {
    const day = byDate.get(row.date);
    if (day) day.push(row);
    else byDate.set(row.date, [row]);
  }
  const dates = [...byDate.keys()].sort();
  const series: Record<string, number[]> = {};
  for (const metric of metrics) {
    series[metric] = dates.map((date) => {
      const day = byDate.get(date)!;
      if (WEIGHTED.has(metric)) return weightedMean(day, metric, revenueWeights(day));
      return day.reduce((sum, row) => (row.metric === metric ? sum + valueOf(row) : sum), 0);
    });
  }
  return { dates, series };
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

const FUNNEL_METRICS = {
  views: "OpenCount",
  cart: "CartCount",
  orders: "OrderCount",
  buyouts: "BuyoutCount",
  wishlist: "AddToWishlist",
  cancels: "CancelCount",
} as const;

const share = (part: number, whole: number) => (whole === 0 ? 0 : (part / whole) * 100);

/** The funnel's counts with their conversions; `buyouts` may be given from the metric totals. */
function withConversions(counts: Omit<FunnelTotals, "viewToCart" | "cartToOrder" | "orderToBuyout" | "total">): FunnelTotals {
  return {
    ...counts,
    viewToCart: share(counts.cart, counts.views),
    cartToOrder: share(counts.orders, counts.cart),
    orderToBuyout: share(counts.buyouts, counts.orders),
    total: share(counts.buyouts, counts.views),
  };
}

/** Funnel totals of one `period` ("selected" or "past") under the SKU filter. */
export function funnelTotals(rows: AnalyticsRow[], period: string, skuId: number | null): FunnelTotals {
  const counts = { views: 0, cart: 0, orders: 0, buyouts: 0, wishlist: 0, cancels: 0 };
  const keys = Object.entries(FUNNEL_METRICS) as [keyof typeof counts, string][];
  for (const row of rows) {
    if (row.period !== period || (skuId !== null && row.nm_id !== skuId)) continue;
    for (const [field, metric] of keys) if (row.metric === metric) counts[field] += row.value ?? 0;
  }
  return withConversions(counts);
}

/** The funnel of the selected period, its buyouts taken from the period total of "выкупы_шт". */
export function currentFunnel(periodFunnelRows: AnalyticsRow[], totals: Record<string, number>, skuId: number | null): FunnelTotals {
  return withConversions({ ...funnelTotals(periodFunnelRows, "selected", skuId), buyouts: totals["выкупы_шт"] ?? 0 });
}

/** The funnel of the preceding period, only from a usable comparison whose analytics rows hold that
 * period ("past") under the SKU filter: a funnel stored without it has nothing to compare with. */
export function previousFunnel(
  comparison: { insufficient_data: boolean; prev_analytics?: AnalyticsRow[]; prev_metrics?: MetricRow[] } | null,
  skuId: number | null,
): FunnelTotals | null {
  if (!comparison || comparison.insufficient_data || !comparison.prev_analytics) return null;
  const holdsPast = comparison.prev_analytics.some((row) => row.period === "past" && (skuId === null || row.nm_id === skuId));
  if (!holdsPast) return null;
  const buyouts = (comparison.prev_metrics ?? []).reduce((sum, row) => (row.metric === "выкупы_шт" ? sum + valueOf(row) : sum), 0);
  return withConversions({ ...funnelTotals(comparison.prev_analytics, "past", skuId), buyouts });
}

/** The buyout rate of the period in percent: the current funnel's order→buyout conversion, else 0. */
export const periodBuyoutRate = (funnel: FunnelTotals): number => (funnel.orderToBuyout > 0 ? funnel.orderToBuyout : 0);
