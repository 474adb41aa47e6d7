// Fines for goods without the mandatory labelling.
import { MISSING } from "../../../../shared/format";
import { charge, date, photoUrls, rubles, withUnit } from "../format";
import type { GoodsLabelingRow } from "../records";
import { cell, tableModel, type TableSpec } from "./model";
import { recordTable } from "./RecordTable";

const supply = (incomeId: number | null) => (incomeId === null || incomeId === undefined ? MISSING : `#${incomeId}`);

const spec: TableSpec<GoodsLabelingRow> = {
  headers: [{ label: "Дата" }, { label: "nm_id" }, { label: "Поставка" }, { label: "Баркод" }, { label: "Штраф, ₽", numeric: true }],
  emptyText: "✅ Штрафов за маркировку (Честный знак) не найдено",
  cells: (row) => [
    cell(date(row.date)),
    cell(withUnit(row.nm_id), "article"),
    cell(supply(row.income_id)),
    cell(withUnit(row.sku)),
    cell(charge(row.amount), "charge"),
  ],
  detail: (row) => ({
    kind: "labeling",
    title: `Штраф за маркировку: ${rubles(row.amount)}`,
    nm_id: row.nm_id,
    date: row.date,
    photo_urls: photoUrls(row.photo_urls_json),
    rows: [
      ["nm_id", withUnit(row.nm_id)],
      ["Дата", date(row.date)],
      ["Сумма штрафа", rubles(row.amount)],
      ["Поставка", supply(row.income_id)],
      ["Штрихкод", withUnit(row.shk_id)],
      ["Баркод (sku)", withUnit(row.sku)],
    ],
  }),
};

export const goodsLabelingModel = (rows: GoodsLabelingRow[]) => tableModel(spec, rows);
export const GoodsLabelingTable = recordTable(goodsLabelingModel);
