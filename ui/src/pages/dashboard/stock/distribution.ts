// The stock distribution over warehouses and sizes as the two distribution commands answer it,
// and the text of a failed live refresh.
import type { StockCell } from "./sizePivot";

/** `get_warehouse_stock_distribution` and `get_warehouse_distribution_live`. */
export interface StockDistribution {
  as_of_date: string | null;
  total_stock: number;
  warehouses_with_stock: number;
  warehouses_total: number;
  per_warehouse: { office_name: string; federal_district: string | null; stock_units: number; share_of_total_pct: number }[];
  cells: StockCell[];
}

/** A report with its lists present, or none for an answer that is no object. */
export const asReport = (value: unknown): StockDistribution | null =>
  value && typeof value === "object" ? ({ per_warehouse: [], cells: [], ...(value as object) } as unknown as StockDistribution) : null;

export const refreshErrorText = (error: unknown): string => (typeof error === "string" ? error : "Не удалось обновить остатки по складам");
