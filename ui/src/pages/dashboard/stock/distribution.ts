// The stock distribution over warehouses as the two distribution commands answer it without its
// cells, which the tab reads for one product or one warehouse as it shows them (stockCells.ts), and
// the text of a failed live refresh.

/** `get_warehouse_stock_distribution` and `get_warehouse_distribution_live`, asked without cells. */
export interface StockDistribution {
  as_of_date: string | null;
  total_stock: number;
  warehouses_with_stock: number;
  warehouses_total: number;
  per_warehouse: { office_name: string; federal_district: string | null; stock_units: number; share_of_total_pct: number }[];
}

/** A report with its list present, or none for an answer that is no object. */
export const asReport = (value: unknown): StockDistribution | null =>
  value && typeof value === "object" ? ({ per_warehouse: [], ...(value as object) } as unknown as StockDistribution) : null;

export const refreshErrorText = (error: unknown): string => (typeof error === "string" ? error : "Не удалось обновить остатки по складам");
