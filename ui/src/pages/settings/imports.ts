// Rows of an imported spreadsheet checked and turned into cost prices or plan values. Only the
// columns with exactly the expected header are read; a missing column is empty in every row. A row
// that lacks a required value is skipped and counted; a row with a number or id cell that is not one
// as a whole, or a cost price below zero, is skipped too and named by its line in the file, blank
// lines counted ("Строка 3: неверное число в cost_price '1a2'"), never read as part of it. A blank
// line is no row: it is neither counted nor named.
import { cellText, isBlankLine, type Cell, type SheetRow } from "../../shared/sheet";
import { cellDecimal, cellId, type CellNumber } from "./numbers";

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
  /** Every row left out. */
  skipped: number;
  /** The rows left out for a malformed cell, one text each naming its line. */
  refused: string[];
}

/** A cell that made its row refused. */
interface Refusal {
  refused: string;
}

/** The line of the first data row when the header is the file's first line. */
const FIRST_DATA_LINE = 2;

/** `rows[i]` stands on line `firstLine + i` of the file. */
function importRows<Row>(rows: SheetRow[], firstLine: number, read: (row: SheetRow) => Row | Refusal | null): Imported<Row> {
  const kept: Row[] = [];
  const refused: string[] = [];
  let blank = 0;
  rows.forEach((row, position) => {
    if (isBlankLine(Object.values(row))) {
      blank++;
      return;
    }
    const value = read(row);
    if (value === null) return;
    if (isRefusal(value)) refused.push(`Строка ${firstLine + position}: ${value.refused}`);
    else kept.push(value);
  });
  return { rows: kept, skipped: rows.length - blank - kept.length, refused };
}

const isRefusal = (value: unknown): value is Refusal => typeof value === "object" && value !== null && "refused" in value;

const READINGS: Record<"id" | "decimal", { read: (cell: Cell) => CellNumber; what: string }> = {
  id: { read: cellId, what: "неверный номер" },
  decimal: { read: cellDecimal, what: "неверное число" },
};

/** The number in `column`, null when the cell is empty, or the refusal naming the cell. */
function numberIn(row: SheetRow, column: string, kind: keyof typeof READINGS): number | null | Refusal {
  const { read, what } = READINGS[kind];
  const value = read(row[column] ?? null);
  if (value !== "malformed") return value;
  return { refused: `${what} в ${column} '${cellText(row[column]).trim()}'` };
}

export function importCostPrices(rows: SheetRow[], firstLine = FIRST_DATA_LINE): Imported<CostPriceRow> {
  return importRows(rows, firstLine, (row) => {
    const nmId = numberIn(row, "nm_id", "id");
    if (isRefusal(nmId)) return nmId;
    const value = numberIn(row, "cost_price", "decimal");
    if (isRefusal(value)) return value;
    if (value !== null && value < 0) return { refused: `число меньше нуля в cost_price '${cellText(row.cost_price).trim()}'` };
    const batch = numberIn(row, "wb_supply_id", "id");
    if (isRefusal(batch)) return batch;
    if (!nmId || !value) return null;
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

export function importPlans(rows: SheetRow[], firstLine = FIRST_DATA_LINE): Imported<PlanRow> {
  return importRows(rows, firstLine, (row) => {
    const productId = numberIn(row, "product_id", "id");
    if (isRefusal(productId)) return productId;
    const value = numberIn(row, "value", "decimal");
    if (isRefusal(value)) return value;
    const date = cellText(row.date).trim();
    const metric = cellText(row.plan_metric).trim();
    if (date === "" || !productId || metric === "") return null;
    return { date, product_id: productId, plan_metric: metric, value: value ?? 0 };
  });
}
