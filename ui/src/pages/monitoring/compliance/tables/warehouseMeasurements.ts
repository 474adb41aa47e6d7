// Warehouse measurements: information on how the warehouse measured a product; no charge of their own.
import { date, dimensions, photoUrls, withUnit } from "../format";
import type { WarehouseMeasurementRow } from "../records";
import { bold, plain } from "../spans";
import { cell, tableModel, type TableSpec } from "./model";
import { recordTable } from "./RecordTable";

function photoCount(row: WarehouseMeasurementRow): string {
  const count = photoUrls(row.photo_urls_json).length;
  return count > 0 ? `${count} шт` : "—";
}

const spec: TableSpec<WarehouseMeasurementRow> = {
  notice: [
    plain("ℹ️ Это "),
    bold("информация о замерах"),
    plain(
      " на складе WB, а не штрафы. Здесь нет колонки «Сумма» — каждый замер сам по себе не несёт удержаний. Если замер показал занижение габаритов — соответствующий штраф появится в табе «Габариты».",
    ),
  ],
  headers: [
    { label: "Дата" },
    { label: "nm_id" },
    { label: "Товар" },
    { label: "Объём, л", numeric: true },
    { label: "Ш×Д×В (см)" },
    { label: "Фото", numeric: true },
  ],
  emptyText: "Замеров склада за период не зафиксировано",
  cells: (row) => [
    cell(date(row.dt)),
    cell(withUnit(row.nm_id), "article"),
    cell(withUnit(row.subject_name)),
    cell(withUnit(row.volume), "number"),
    cell(dimensions(row.width, row.length, row.height)),
    cell(photoCount(row), "number"),
  ],
  detail: (row) => ({
    kind: "warehouse",
    title: `Замер склада: nm_id ${row.nm_id}`,
    nm_id: row.nm_id,
    date: row.dt,
    photo_urls: photoUrls(row.photo_urls_json),
    rows: [
      ["nm_id", withUnit(row.nm_id)],
      ["Товар", withUnit(row.subject_name)],
      ["Дата замера", date(row.dt)],
      ["Объём", withUnit(row.volume, " л")],
      ["Ширина", withUnit(row.width, " см")],
      ["Длина", withUnit(row.length, " см")],
      ["Высота", withUnit(row.height, " см")],
      ["dim_id", withUnit(row.dim_id)],
    ],
  }),
};

export const warehouseMeasurementsModel = (rows: WarehouseMeasurementRow[]) => tableModel(spec, rows);
export const WarehouseMeasurementsTable = recordTable(warehouseMeasurementsModel);
