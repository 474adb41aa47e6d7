// What the cost-price tab computes: supply labels, the batch cell and the table's filter.
import type { CostPriceRow } from "./imports";

export interface Supply {
  wb_supply_id: number;
  create_date: string | null;
  supply_date: string | null;
  fact_date: string | null;
  warehouse_name: string | null;
  actual_warehouse_name: string | null;
  acceptance_cost: number | null;
  status_id: number;
  box_type_id: number;
}

export interface ProductAttribute extends Omit<CostPriceRow, "attribute_key" | "unit" | "description" | "wb_supply_id"> {
  attribute_key: string;
  unit: string;
  description: string;
  wb_supply_id: number | null;
}

const supplyDate = (supply: Supply) => (supply.fact_date || supply.create_date || "").slice(0, 10);

/** "#42 от 2026-01-30 (Коледино)", the date and the warehouse only when known. */
export function supplyLabel(supply: Supply): string {
  const date = supplyDate(supply);
  const warehouse = supply.warehouse_name || supply.actual_warehouse_name || "";
  return `#${supply.wb_supply_id}${date ? ` от ${date}` : ""}${warehouse ? ` (${warehouse})` : ""}`;
}

/** The loaded supplies by id: each row's batch is found without a search. */
export const suppliesById = (supplies: readonly Supply[]): Map<number, Supply> =>
  new Map(supplies.map((supply) => [supply.wb_supply_id, supply]));

/** The batch of a row: "—" without one, else "#id", with the supply's date when it is loaded. */
export function batchText(supplyId: number | null, supplies: ReadonlyMap<number, Supply>): string {
  if (!supplyId) return "—";
  const supply = supplies.get(supplyId);
  const date = supply ? supplyDate(supply) : "";
  return `#${supplyId}${date ? ` от ${date}` : ""}`;
}

export function filterCostPrices(rows: ProductAttribute[], skuFilter: string, search: string): ProductAttribute[] {
  const needle = search.trim().toLowerCase();
  return rows.filter(
    (row) =>
      row.attribute_key === "cost_price" &&
      (!skuFilter || String(row.nm_id) === skuFilter) &&
      (!needle || String(row.nm_id).includes(needle) || row.product_name.toLowerCase().includes(needle)),
  );
}
