// The supply template the simulator writes: the valid rows, one sheet "Поставка".
import { open_file_in_system, save_template_file } from "../../../api/commands";
import { localDate } from "../../../shared/dates";
import { writeSheet, type Cell } from "../../../shared/sheet";
import type { PerSkuRow } from "../types";
import { isValidRow, type SimulationInput } from "./simulator";

export const TEMPLATE_SHEET = "Поставка";
export const TEMPLATE_HEADER = ["nm_id", "Название", "Количество", "Склад"];
export const TEMPLATE_WIDTHS = [12, 32, 12, 32];

export function templateRows(rows: SimulationInput[], skus: PerSkuRow[]): Cell[][] {
  return rows
    .filter(isValidRow)
    .map((row) => [row.nm_id, skus.find((sku) => sku.nm_id === row.nm_id)?.product_name ?? "", row.additional_orders, row.destination_office_name]);
}

/** The file name carries today's local calendar date, the day the user sees. */
export const templateFilename = (now: Date): string => `simulator-supply-${localDate(now)}.xlsx`;

/** Writes the workbook into Downloads; the answer is the saved path. */
export async function saveSupplyTemplate(rows: SimulationInput[], skus: PerSkuRow[], now = new Date()): Promise<string> {
  const bytes = await writeSheet(TEMPLATE_SHEET, TEMPLATE_HEADER, templateRows(rows, skus), TEMPLATE_WIDTHS);
  return save_template_file(Array.from(bytes), templateFilename(now));
}

export const openSavedFile = (path: string) => open_file_in_system(path);
