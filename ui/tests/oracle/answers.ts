// The answers of the dashboard's native reads as the page's arithmetic of rows gave their figures:
// each function takes what the row reads answered (the metric rows of a period, the funnel rows of
// `get_analytics`, the old comparison) and returns the record the native command answers in its
// place, every figure computed by the kept arithmetic of this folder.
import type {
  AbcProducts,
  DashboardPrevious,
  DashboardProducts,
  DashboardTotals,
  DaySeries,
  FunnelDays,
  HeatMapAnswer,
  HeatRange,
  HeatRowsAnswer,
  NativeFunnel,
} from "../../src/pages/dashboard/types";
import { abcXyzItems } from "./abcXyz";
import { aggregatePeriodMetrics, buildMetricSeries, currentFunnel, previousFunnel, WEIGHTED_METRICS, type FunnelTotals } from "./aggregate";
import { fromTotals } from "./dailyCards";
import { heatData } from "./heatMap";
import { LEAK_ITEMS, median, productShares } from "./leaks";
import { riskRows } from "./riskTable";
import type { AnalyticsRow, MetricRow } from "./rows";

/** What `load_dashboard_comparison` answered. */
export interface OldComparison {
  prev_metrics: MetricRow[];
  prev_analytics: AnalyticsRow[];
  data_min_date: string;
  insufficient_data: boolean;
}

const nativeFunnel = (funnel: FunnelTotals): NativeFunnel => ({
  views: funnel.views,
  cart: funnel.cart,
  orders: funnel.orders,
  buyouts: funnel.buyouts,
  wishlist: funnel.wishlist,
  cancels: funnel.cancels,
  view_to_cart: funnel.viewToCart,
  cart_to_order: funnel.cartToOrder,
  order_to_buyout: funnel.orderToBuyout,
  total: funnel.total,
});

function figuresOf(rows: MetricRow[]) {
  const totals = aggregatePeriodMetrics(rows);
  return { totals, roi: fromTotals("roi", totals), roce: fromTotals("roce", totals) };
}

/** `get_dashboard_totals`: `periodRows` under the SKU filter, `funnelRows` of the period. */
export function totalsAnswer(periodRows: MetricRow[], funnelRows: AnalyticsRow[], skuId: number | null): DashboardTotals {
  const figures = figuresOf(periodRows);
  return { figures, funnel: nativeFunnel(currentFunnel(funnelRows, figures.totals, skuId)) };
}

/** `get_dashboard_comparison` from the old comparison of the same period and SKU. */
export function comparisonAnswer(comparison: OldComparison, skuId: number | null): DashboardPrevious {
  const usable = !comparison.insufficient_data;
  const funnel = previousFunnel(comparison, skuId);
  return {
    data_min_date: comparison.data_min_date,
    insufficient_data: comparison.insufficient_data,
    figures: usable ? figuresOf(comparison.prev_metrics ?? []) : null,
    funnel: usable && funnel ? nativeFunnel(funnel) : null,
  };
}

/**
 * `get_dashboard_products`: the leak baselines and the products at risk of `periodRows` (under the
 * SKU filter), and whether `allRows` (of every product) hold a product's row.
 */
export function productsAnswer(periodRows: MetricRow[], allRows: MetricRow[] = periodRows): DashboardProducts {
  const shares = productShares(periodRows);
  const leak_baselines: Record<string, number | null> = {};
  for (const item of LEAK_ITEMS) {
    const list = shares.get(item.key)!;
    leak_baselines[item.key] = list.length > 1 ? median(list) : null;
  }
  const risk = riskRows(periodRows, []).map(({ stock: _stock, ...product }) => product);
  return { leak_baselines, risk, period_has_products: allRows.some((row) => row.product_id !== 0) };
}

/** `get_dashboard_abc`: the measures of every product of `rows` (all products of the period), in first-seen order. */
export function abcAnswer(rows: MetricRow[]): AbcProducts {
  const byOrders = new Map(abcXyzItems(rows, "profit", "orders").map((item) => [item.nm_id, item]));
  const byRevenue = new Map(abcXyzItems(rows, "profit", "revenue").map((item) => [item.nm_id, item]));
  const order = [...new Set(rows.filter((row) => row.product_id !== 0).map((row) => row.product_id))];
  const answer: AbcProducts = { nm_id: [], name: [], profit: [], revenue: [], orders: [], profitability: [], cv_orders: [], cv_revenue: [] };
  for (const id of order) {
    const item = byOrders.get(id)!;
    answer.nm_id.push(id);
    answer.name.push(item.name);
    answer.profit.push(item.profit);
    answer.revenue.push(item.revenue);
    answer.orders.push(item.orders);
    answer.profitability.push(item.profitability);
    answer.cv_orders.push(item.cv);
    answer.cv_revenue.push(byRevenue.get(id)!.cv);
  }
  return answer;
}

/** `get_dashboard_series` of `rows`: every metric's daily sums, the weighted shares' daily means. */
export function seriesAnswer(rows: MetricRow[]): DaySeries {
  const dates = [...new Set(rows.map((row) => row.date))].sort();
  const place = new Map(dates.map((date, index) => [date, index]));
  const sums: Record<string, number[]> = {};
  for (const row of rows) (sums[row.metric] ??= dates.map(() => 0))[place.get(row.date)!] += row.value ?? 0;
  const weighted = buildMetricSeries(rows, WEIGHTED_METRICS);
  return { dates, sums, means: weighted.series };
}

/** `get_dashboard_conversions`: the selected funnel's counts by business day under the SKU filter. */
export function conversionsAnswer(funnelRows: AnalyticsRow[], skuId: number | null): FunnelDays {
  const days = new Map<string, { views: number; cart: number; orders: number }>();
  for (const row of funnelRows) {
    if (row.period !== "selected" || (skuId !== null && row.nm_id !== skuId)) continue;
    const day = days.get(row.business_date) ?? { views: 0, cart: 0, orders: 0 };
    if (row.metric === "OpenCount") day.views += row.value ?? 0;
    else if (row.metric === "CartCount") day.cart += row.value ?? 0;
    else if (row.metric === "OrderCount") day.orders += row.value ?? 0;
    days.set(row.business_date, day);
  }
  const dates = [...days.keys()].sort();
  return {
    dates,
    views: dates.map((date) => days.get(date)!.views),
    cart: dates.map((date) => days.get(date)!.cart),
    orders: dates.map((date) => days.get(date)!.orders),
  };
}

/** The heat map's products of `rows` (all products of the period) in the order the map draws them. */
function heatOrder(rows: MetricRow[], metric: string) {
  const data = heatData(rows, metric);
  const weight = new Map<number, number>();
  for (const row of rows) if (row.metric === metric) weight.set(row.product_id, (weight.get(row.product_id) ?? 0) + Math.abs(row.value ?? 0));
  const order = data.products.map((product, index) => ({ ...product, values: data.values[index], weight: weight.get(product.id) ?? 0 }));
  order.sort((a, b) => (a.weight !== b.weight ? b.weight - a.weight : a.id - b.id));
  return { dates: data.dates, order };
}

/** `get_dashboard_heat_map` of `rows` (all products of the period), its first `page` products' cells. */
export function heatMapAnswer(rows: MetricRow[], metric: string, page = 50): HeatMapAnswer {
  const { dates, order } = heatOrder(rows, metric);
  return {
    period_has_rows: rows.length > 0,
    dates,
    products: order.map((product) => product.id),
    names: order.map((product) => product.name),
    cells: order.slice(0, page).map((product) => product.values),
  };
}

/** `get_dashboard_heat_range` of `rows` (all products of the period): the smallest and largest cell of the map. */
export function heatRangeAnswer(rows: MetricRow[], metric: string): HeatRange {
  const values = heatOrder(rows, metric).order.flatMap((product) => product.values);
  return {
    min: values.length ? values.reduce((low, value) => Math.min(low, value)) : 0,
    max: values.length ? values.reduce((high, value) => Math.max(high, value)) : 0,
  };
}

/** `get_dashboard_heat_rows` of `rows` (all products of the period) for `products`. */
export function heatRowsAnswer(rows: MetricRow[], metric: string, products: number[]): HeatRowsAnswer {
  const data = heatData(rows, metric);
  const of = new Map(data.products.map((product, index) => [product.id, data.values[index]]));
  return { dates: data.dates, cells: products.map((id) => of.get(id) ?? data.dates.map(() => 0)) };
}
