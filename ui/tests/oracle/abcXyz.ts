// ABC by profit or revenue (Pareto of the positive measures) and XYZ by the stability of daily
// orders or revenue (coefficient of variation), over the rows of all products of a period.
import type { MetricRow } from "./rows";

export type AbcBy = "profit" | "revenue";
export type XyzBy = "orders" | "revenue";
export type Category = "A" | "B" | "C";
export type XyzClass = "X" | "Y" | "Z";

export interface AbcItem {
  nm_id: number;
  name: string;
  profit: number;
  revenue: number;
  orders: number;
  profitability: number;
  share: number;
  cumulative: number;
  category: Category;
  cv: number;
  xyz: XyzClass;
  combined: string;
}

const PROFIT = "чистая_прибыль_руб";
const REVENUE = "выкупы_руб";
const ORDERS = "заказы_шт";
const PROFITABILITY = "рентабельность_чистая_(чистая, с учетом рекламы)_pct";

interface Accumulated {
  name: string;
  profit: number;
  revenue: number;
  orders: number;
  profitabilities: number[];
  measureByDate: Map<string, number>;
}

/** Coefficient of variation over `dates` (missing days 0): 100 with under two dates or a zero mean. */
export function variation(byDate: Map<string, number>, dates: string[]): number {
  if (dates.length < 2) return 100;
  const values = dates.map((date) => byDate.get(date) ?? 0);
  const mean = values.reduce((sum, value) => sum + value, 0) / values.length;
  if (mean === 0) return 100;
  const variance = values.reduce((sum, value) => sum + (value - mean) ** 2, 0) / values.length;
  return (Math.sqrt(variance) / mean) * 100;
}

const xyzOf = (cv: number): XyzClass => (cv <= 10 ? "X" : cv <= 25 ? "Y" : "Z");

export function abcXyzItems(rows: MetricRow[], abcBy: AbcBy, xyzBy: XyzBy): AbcItem[] {
  const xyzKey = xyzBy === "orders" ? ORDERS : REVENUE;
  const products = new Map<number, Accumulated>();
  const dates = new Set<string>();
  for (const row of rows) {
    if (row.product_id === 0) continue;
    dates.add(row.date);
    let product = products.get(row.product_id);
    if (!product) {
      product = { name: "", profit: 0, revenue: 0, orders: 0, profitabilities: [], measureByDate: new Map() };
      products.set(row.product_id, product);
    }
    if ((row.product_name ?? "").length > product.name.length) product.name = row.product_name;
    const value = row.value ?? 0;
    if (row.metric === PROFIT) product.profit += value;
    else if (row.metric === PROFITABILITY) product.profitabilities.push(value);
    if (row.metric === REVENUE) product.revenue += value;
    if (row.metric === ORDERS) product.orders += value;
    if (row.metric === xyzKey) product.measureByDate.set(row.date, (product.measureByDate.get(row.date) ?? 0) + value);
  }
  const allDates = [...dates];
  const measured = [...products].map(([nm_id, product]) => {
    const profitability = product.profitabilities.length
      ? product.profitabilities.reduce((sum, value) => sum + value, 0) / product.profitabilities.length
      : product.revenue === 0
        ? 0
        : (product.profit / product.revenue) * 100;
    const cv = variation(product.measureByDate, allDates);
    return { nm_id, name: product.name, profit: product.profit, revenue: product.revenue, orders: product.orders, profitability, cv };
  });
  const measure = (item: { profit: number; revenue: number }) => (abcBy === "profit" ? item.profit : item.revenue);
  measured.sort((a, b) => measure(b) - measure(a));
  const total = measured.reduce((sum, item) => sum + Math.max(0, measure(item)), 0);
  let cumulative = 0;
  return measured.map((item) => {
    const value = measure(item);
    let share = 0;
    let category: Category = "C";
    let itemCumulative = 100;
    if (value > 0) {
      share = (value / total) * 100;
      cumulative += share;
      itemCumulative = cumulative;
      category = cumulative <= 80 ? "A" : cumulative <= 95 ? "B" : "C";
    }
    const xyz = xyzOf(item.cv);
    return { ...item, share, cumulative: itemCumulative, category, xyz, combined: `${category}${xyz}` };
  });
}
