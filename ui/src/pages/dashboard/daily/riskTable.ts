// "Товары под риском": the ten products of the period that earn least, as the native side ranks
// them with their profitability and DRR, and yesterday's stock of each.
import type { RiskProduct, StockRow } from "../types";

export interface RiskRow {
  nm_id: number;
  name: string;
  profit: number;
  profitability: number;
  drr: number;
  stock: number;
}

export function riskRows(products: RiskProduct[], stocksYesterday: StockRow[]): RiskRow[] {
  const stock = new Map<number, number>();
  for (const row of stocksYesterday) stock.set(row.nm_id, (stock.get(row.nm_id) ?? 0) + (row.stock_count ?? 0));
  return products.map((product) => ({ ...product, stock: stock.get(product.nm_id) ?? 0 }));
}
