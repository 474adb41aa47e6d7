// Deductions for substituted goods and wrong enclosures.
import { charge, date, photoUrls, rubles, withUnit } from "../format";
import type { DeductionRow } from "../records";
import { cell, tableModel, type Cell, type TableSpec } from "./model";
import { recordTable } from "./RecordTable";

const firstPresent = (...values: (string | null)[]) =>
  values.find((value): value is string => value !== null && value !== undefined && value !== "");

/** What the item was (colour, else size, else barcode) and what came instead, or "—" when the old one is unknown. */
export function swapCell(row: DeductionRow): Cell {
  const old = firstPresent(row.old_color, row.old_size, row.old_sku);
  if (old === undefined) return cell("—");
  return { swapOld: old, swapNew: firstPresent(row.new_color, row.new_size, row.new_sku) ?? "?" };
}

const spec: TableSpec<DeductionRow> = {
  headers: [{ label: "Дата" }, { label: "nm_id" }, { label: "Тип" }, { label: "Было → Стало" }, { label: "Удержание, ₽", numeric: true }],
  emptyText: "✅ Удержаний за подмены и неверные вложения не найдено",
  cells: (row) => [
    cell(date(row.dt_bonus)),
    cell(withUnit(row.nm_id), "article"),
    cell(withUnit(row.bonus_type)),
    swapCell(row),
    cell(charge(row.bonus_summ), "charge"),
  ],
  detail: (row) => ({
    kind: "deduction",
    title: `Удержание ${row.bonus_type ?? "(подмена)"}: ${rubles(row.bonus_summ)}`,
    nm_id: row.nm_id,
    date: row.dt_bonus,
    photo_urls: photoUrls(row.photo_urls_json),
    rows: [
      ["nm_id", withUnit(row.nm_id)],
      ["Дата", date(row.dt_bonus)],
      ["Сумма удержания", rubles(row.bonus_summ)],
      ["Тип нарушения", withUnit(row.bonus_type)],
      ["Старый штрихкод", withUnit(row.old_shk_id)],
      ["Старый цвет", withUnit(row.old_color)],
      ["Старый размер", withUnit(row.old_size)],
      ["Старый баркод", withUnit(row.old_sku)],
      ["Старый артикул", withUnit(row.old_vendor_code)],
      ["Новый штрихкод", withUnit(row.new_shk_id)],
      ["Новый цвет", withUnit(row.new_color)],
      ["Новый размер", withUnit(row.new_size)],
      ["Новый баркод", withUnit(row.new_sku)],
      ["Новый артикул", withUnit(row.new_vendor_code)],
    ],
  }),
};

export const deductionsModel = (rows: DeductionRow[]) => tableModel(spec, rows);
export const DeductionsTable = recordTable(deductionsModel);
