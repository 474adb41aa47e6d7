// What a record table draws, computed apart from the drawing: its headers, its cells already
// written as text with their style, the empty text, an optional notice above it, and the detail
// record each row opens.
import type { DetailRecord } from "../detail";
import type { Span } from "../spans";

export interface Header {
  label: string;
  numeric?: boolean;
}

export type CellStyle = "number" | "article" | "charge" | "statusOk" | "statusCancelled" | "statusUnknown" | "statusDanger" | "statusWarn";

/** A plain cell, or the "было → стало" pair of a deduction. */
export type Cell = { text: string; style?: CellStyle } | { swapOld: string; swapNew: string };

export interface TableRow {
  cells: Cell[];
  detail: () => DetailRecord;
}

export interface TableModel {
  notice?: Span[];
  headers: Header[];
  emptyText: string;
  rows: TableRow[];
}

/** One table's columns and detail, written per item of its list. */
export interface TableSpec<Item> {
  notice?: Span[];
  headers: Header[];
  emptyText: string;
  cells(item: Item): Cell[];
  detail(item: Item): DetailRecord;
}

export function tableModel<Item>(spec: TableSpec<Item>, items: Item[]): TableModel {
  return {
    notice: spec.notice,
    headers: spec.headers,
    emptyText: spec.emptyText,
    rows: items.map((item) => ({ cells: spec.cells(item), detail: () => spec.detail(item) })),
  };
}

export const cell = (text: string, style?: CellStyle): Cell => ({ text, style });
