// The product × day heat map's cells: the sums of one metric's rows by product and day.
import type { MetricRow } from "./rows";

export interface HeatData {
  dates: string[];
  products: { id: number; name: string }[];
  /** values[product][date]: the sum of the metric's rows. */
  values: number[][];
}

/** One pass over the rows: dates with the metric, products in first-seen order with their last name. */
export function heatData(rows: MetricRow[], metric: string): HeatData {
  const sums = new Map<number, Map<string, number>>();
  const names = new Map<number, string>();
  const dates = new Set<string>();
  for (const row of rows) {
    if (row.metric !== metric) continue;
    dates.add(row.date);
    names.set(row.product_id, row.product_name);
    const byDate = sums.get(row.product_id) ?? new Map<string, number>();
    byDate.set(row.date, (byDate.get(row.date) ?? 0) + (row.value ?? 0));
    sums.set(row.product_id, byDate);
  }
  const sortedDates = [...dates].sort();
  const products = [...names].map(([id, name]) => ({ id, name }));
  return {
    dates: sortedDates,
    products,
    values: products.map((product) => sortedDates.map((date) => sums.get(product.id)!.get(date) ?? 0)),
  };
}
