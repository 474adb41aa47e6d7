// The record the detail modal shows: built by the tables from one row (or one anti-fraud week),
// with the lines of its table already written out.

export type DetailKind = "penalty" | "deduction" | "warehouse" | "labeling" | "antifraud";

export interface DetailRecord {
  kind: DetailKind;
  title: string;
  /** The product's article; 0 when the record is about no single product. */
  nm_id: number;
  date: string;
  photo_urls: string[];
  rows: [label: string, value: string][];
}

export const KIND_HEADINGS: Record<DetailKind, { icon: string; label: string }> = {
  penalty: { icon: "📐", label: "Габариты" },
  deduction: { icon: "🔄", label: "Подмена" },
  warehouse: { icon: "📏", label: "Замер склада" },
  labeling: { icon: "🏷️", label: "Маркировка" },
  antifraud: { icon: "🚨", label: "Антифрод" },
};
