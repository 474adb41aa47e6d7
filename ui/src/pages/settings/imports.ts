// Rows of an imported spreadsheet checked and turned into cost prices or plan values. Only the
// columns with exactly the expected header are read; a missing column is empty in every row. A row
// that lacks a required value, or whose id holds a fraction, is skipped and counted.
import { cellText, type SheetRow } from "../../shared/sheet";
import { cellDecimal, cellLeadingInteger } from "./numbers";

export interface CostPriceRow {
  nm_id: number;
  product_name: string;
  attribute_key: "cost_price";
  value: number;
  unit: "руб";
  description: "";
  date: string;
  wb_supply_id: number | null;
}

export interface PlanRow {
  date: string;
  product_id: number;
  plan_metric: string;
  value: number;
}

export interface Imported<Row> {
  rows: Row[];
  skipped: number;
}

const isId = (value: number) => Number.isInteger(value) && value !== 0;

function importRows<Row>(rows: SheetRow[], read: (row: SheetRow) => Row | null): Imported<Row> {
  const kept: Row[] = [];
  for (const row of rows) {
    const value = read(row);
    if (value !== null) kept.push(value);
  }
  return { rows: kept, skipped: rows.length - kept.length };
}

/** An empty or unreadable batch is no batch; a fractional one is not a batch id at all. */
function supplyId(row: SheetRow): number | null | undefined {
  const text = cellText(row.wb_supply_id).trim();
  if (text === "") return null;
  const value = Number(text);
  if (Number.isNaN(value)) return null;
  return Number.isInteger(value) ? value : undefined;
}

export function importCostPrices(rows: SheetRow[]): Imported<CostPriceRow> {
  return importRows(rows, (row) => {
    const nmId = cellDecimal(row.nm_id);
    const value = cellDecimal(row.cost_price);
    const batch = supplyId(row);
    if (!isId(nmId) || !Number.isFinite(value) || value === 0 || batch === undefined) return null;
    return {
      nm_id: nmId,
      product_name: cellText(row.product_name),
      attribute_key: "cost_price",
      value,
      unit: "руб",
      description: "",
      date: cellText(row.date).trim(),
      wb_supply_id: batch,
    };
  });
}

export function importPlans(rows: SheetRow[]): Imported<PlanRow> {
  return importRows(rows, (row) => {
    const date = cellText(row.date).trim();
    const productId = cellLeadingInteger(row.product_id);
    const metric = cellText(row.plan_metric).trim();
    const value = cellDecimal(row.value);
    if (date === "" || !isId(productId) || metric === "" || !Number.isFinite(value)) return null;
    return { date, product_id: productId, plan_metric: metric, value };
  });
}
