// The day conversions of the funnel chart: per business date the three step conversions.
import type { AnalyticsRow, MetricRow } from "./rows";

const percentOf = (part: number, whole: number) => (whole === 0 ? 0 : (part / whole) * 100);

export interface ConversionDays {
  dates: string[];
  viewToCart: number[];
  cartToOrder: number[];
  orderToBuyout: number[];
}

/** The selected-period funnel rows by business date; buyouts are the day's "выкупы_шт" of the chart rows. */
export function conversionDays(funnelRows: AnalyticsRow[], chartRows: MetricRow[], skuId: number | null): ConversionDays {
  const days = new Map<string, { open: number; cart: number; orders: number }>();
  for (const row of funnelRows) {
    if (row.period !== "selected" || (skuId !== null && row.nm_id !== skuId)) continue;
    const day = days.get(row.business_date) ?? { open: 0, cart: 0, orders: 0 };
    if (row.metric === "OpenCount") day.open += row.value ?? 0;
    else if (row.metric === "CartCount") day.cart += row.value ?? 0;
    else if (row.metric === "OrderCount") day.orders += row.value ?? 0;
    days.set(row.business_date, day);
  }
  const buyouts = new Map<string, number>();
  for (const row of chartRows) {
    if (row.metric !== "выкупы_шт" || (skuId !== null && row.product_id !== skuId)) continue;
    buyouts.set(row.date, (buyouts.get(row.date) ?? 0) + (row.value ?? 0));
  }
  const dates = [...days.keys()].sort();
  const of = (date: string) => days.get(date)!;
  return {
    dates,
    viewToCart: dates.map((date) => percentOf(of(date).cart, of(date).open)),
    cartToOrder: dates.map((date) => percentOf(of(date).orders, of(date).cart)),
    orderToBuyout: dates.map((date) => percentOf(buyouts.get(date) ?? 0, of(date).orders)),
  };
}
