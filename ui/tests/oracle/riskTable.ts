// "Товары под риском": the ten products of the period that earn least, with their profitability
// and DRR weighted by each day's revenue and order revenue, and yesterday's stock.
import type { MetricRow, StockRow } from "./rows";

export interface RiskRow {
  nm_id: number;
  name: string;
  profit: number;
  profitability: number;
  drr: number;
  stock: number;
}

interface Accumulated {
  name: string;
  profit: number;
  revenue: number;
  orderRevenue: number;
  days: Map<string, { revenue: number; orderRevenue: number; profitability: number; drr: number }>;
}

export function riskRows(rows: MetricRow[], stocksYesterday: StockRow[]): RiskRow[] {
  const products = new Map<number, Accumulated>();
  for (const row of rows) {
    let product = products.get(row.product_id);
    if (!product) {
      product = { name: row.product_name, profit: 0, revenue: 0, orderRevenue: 0, days: new Map() };
      products.set(row.product_id, product);
    }
    if (row.product_name) product.name = row.product_name;
    const day = product.days.get(row.date) ?? { revenue: 0, orderRevenue: 0, profitability: 0, drr: 0 };
    product.days.set(row.date, day);
    const value = row.value ?? 0;
    if (row.metric === "чистая_прибыль_руб") product.profit += value;
    else if (row.metric === "выкупы_руб") day.revenue += value;
    else if (row.metric === "заказы_руб") day.orderRevenue += value;
    else if (row.metric === "рентабельность_чистая_(чистая, с учетом рекламы)_pct") day.profitability += value;
    else if (row.metric === "drr_к_заказам_pct") day.drr += value;
  }
  const stock = new Map<number, number>();
  for (const row of stocksYesterday) stock.set(row.nm_id, (stock.get(row.nm_id) ?? 0) + (row.stock_count ?? 0));

  const result = [...products].map(([nm_id, product]) => {
    let revenue = 0;
    let orderRevenue = 0;
    let weightedProfitability = 0;
    let weightedDrr = 0;
    for (const day of product.days.values()) {
      revenue += day.revenue;
      orderRevenue += day.orderRevenue;
      if (day.revenue > 0) weightedProfitability += day.profitability * day.revenue;
      if (day.orderRevenue > 0) weightedDrr += day.drr * day.orderRevenue;
    }
    return {
      nm_id,
      name: product.name,
      profit: product.profit,
      profitability: revenue === 0 ? 0 : weightedProfitability / revenue,
      drr: orderRevenue === 0 ? 0 : weightedDrr / orderRevenue,
      stock: stock.get(nm_id) ?? 0,
    };
  });
  return result.sort((a, b) => a.profit - b.profit).slice(0, 10);
}
