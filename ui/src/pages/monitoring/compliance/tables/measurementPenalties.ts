// Measurement penalties: the seller declared smaller dimensions than the warehouse measured.
import { charge, date, dimensions, percent, photoUrls, rubles, withUnit } from "../format";
import type { PenaltyRow } from "../records";
import { cell, tableModel, type Cell, type TableSpec } from "./model";
import { recordTable } from "./RecordTable";

function statusCell(valid: boolean | null): Cell {
  if (valid === true) return cell("✓ подтверждён", "statusOk");
  if (valid === false) return cell("✗ отменён", "statusCancelled");
  return cell("—", "statusUnknown");
}

const confirmed = (valid: boolean | null) => (valid === true ? "✓ да" : valid === false ? "✗ нет" : "—");

const spec: TableSpec<PenaltyRow> = {
  headers: [
    { label: "Дата" },
    { label: "nm_id" },
    { label: "Товар" },
    { label: "Разница, %", numeric: true },
    { label: "Штраф, ₽", numeric: true },
    { label: "Статус" },
  ],
  emptyText: "✅ Удержаний за занижение габаритов не найдено",
  cells: (row) => [
    cell(date(row.dt_bonus)),
    cell(withUnit(row.nm_id), "article"),
    cell(withUnit(row.subject_name)),
    cell(percent(row.prc_over), "number"),
    cell(charge(row.penalty_amount), "charge"),
    statusCell(row.is_valid),
  ],
  detail: (row) => ({
    kind: "penalty",
    title: `Штраф за габариты: ${rubles(row.penalty_amount)}`,
    nm_id: row.nm_id,
    date: row.dt_bonus,
    photo_urls: photoUrls(row.photo_urls_json),
    rows: [
      ["nm_id", withUnit(row.nm_id)],
      ["Товар", withUnit(row.subject_name)],
      ["Дата", date(row.dt_bonus)],
      ["Сумма штрафа", rubles(row.penalty_amount)],
      ["Разница в габаритах", percent(row.prc_over)],
      ["Замер на складе (объём)", withUnit(row.volume, " л")],
      ["Замер: Ш×Д×В (см)", dimensions(row.width, row.length, row.height)],
      ["Карточка: объём", withUnit(row.volume_sup, " л")],
      ["Карточка: Ш×Д×В (см)", dimensions(row.width_sup, row.length_sup, row.height_sup)],
      ["Сторно", rubles(row.reversal_amount)],
      ["Подтверждён?", confirmed(row.is_valid)],
      ["Дата подтверждения", date(row.is_valid_dt)],
      ["dim_id", withUnit(row.dim_id)],
    ],
  }),
};

export const measurementPenaltiesModel = (rows: PenaltyRow[]) => tableModel(spec, rows);
export const MeasurementPenaltiesTable = recordTable(measurementPenaltiesModel);
