// The spreadsheet templates the cost-price and plan tabs offer, and saving one to Downloads.
import { save_template_file } from "../../api/commands";
import { dateSpan } from "../../shared/dates";
import { writeSheet, type Cell } from "../../shared/sheet";

export interface Sku {
  nm_id: number;
  name: string;
}

export interface Template {
  sheetName: string;
  header: string[];
  rows: Cell[][];
  widths: number[];
  filename: string;
}

export const skuLabel = (sku: Sku): string => `${sku.name} (${sku.nm_id})`;

/** Each SKU's name by its nm_id: a thousand products are found without a search each. */
export const skuNames = (skus: readonly Sku[]): Map<number, string> => new Map(skus.map((sku) => [sku.nm_id, sku.name]));

/** A SKU's name by its nm_id, "" for one the list does not hold. */
function nameFinder(skus: readonly Sku[]): (nmId: number) => string {
  const names = skuNames(skus);
  return (nmId) => names.get(nmId) ?? "";
}

/** One row per chosen SKU, in the chosen order, with the cost and batch left for the user. */
export function costPriceTemplate(skus: Sku[], chosen: number[], date: string): Template {
  const nameOf = nameFinder(skus);
  return {
    sheetName: "Себестоимость",
    header: ["nm_id", "product_name", "date", "cost_price", "wb_supply_id"],
    rows: chosen.map((nmId) => [nmId, nameOf(nmId), date, "", ""]),
    widths: [12, 30, 12, 14, 14],
    filename: `шаблон_себестоимость_${date}.xlsx`,
  };
}

/** Dates, then SKUs, then metrics; without both dates one row per SKU and metric with no date. */
export function planTemplate(skus: Sku[], chosenSkus: number[], metrics: string[], dateFrom: string, dateTo: string): Template {
  const dates = dateFrom && dateTo ? dateSpan(dateFrom, dateTo) : [""];
  const nameOf = nameFinder(skus);
  return {
    sheetName: "Plans",
    header: ["date", "product_id", "product_name", "plan_metric", "value"],
    rows: dates.flatMap((date) => chosenSkus.flatMap((nmId) => metrics.map((metric): Cell[] => [date, nmId, nameOf(nmId), metric, 0]))),
    widths: [12, 14, 30, 20, 12],
    filename: "plans_template.xlsx",
  };
}

/** Writes the workbook into Downloads; the answer is the saved file's path. */
export async function saveTemplate(template: Template): Promise<string> {
  const bytes = await writeSheet(template.sheetName, template.header, template.rows, template.widths);
  return save_template_file(Array.from(bytes), template.filename);
}
