// The table classes that can be rebuilt from the raw cache, the progress of a run and its report.
import { formatDecimal } from "../../../shared/format";
export const REBUILD_CLASSES: { key: string; label: string }[] = [
  { key: "financial_reports", label: "Финансовый отчёт + Заказы" },
  { key: "orders_geo", label: "География заказов" },
  { key: "campaign_stats", label: "Статистика рекламы" },
  { key: "analytics", label: "Аналитика (sales-funnel)" },
  { key: "stocks_products", label: "Остатки" },
  { key: "supplies", label: "Поставки" },
];

export const classLabel = (key: string): string => REBUILD_CLASSES.find((entry) => entry.key === key)?.label ?? key;

/** The chosen classes in the table's order, whatever order they were ticked in. */
export const inTableOrder = (chosen: ReadonlySet<string>): string[] =>
  REBUILD_CLASSES.map((entry) => entry.key).filter((key) => chosen.has(key));

export interface MaterializeProgress {
  current_class: string;
  class_done_blobs: number;
  class_total_blobs: number;
}

export const progressPercent = (progress: MaterializeProgress): number =>
  progress.class_total_blobs === 0 ? 0 : Math.round((progress.class_done_blobs / progress.class_total_blobs) * 100);

export interface ClassReport {
  class: string;
  blobs_read: number;
  blobs_failed: number;
  rows_inserted: number;
  duration_ms: number;
  skipped_empty: boolean;
  errors: string[];
  /** Days of the class's tables left as they were: no stored answer has them; a stored answer of them did not read. */
  days_kept_no_answer: number;
  days_kept_unread: number;
  /** The days counted in days_kept_unread, as runs of days ("2024-05-10, 2024-05-12 — 2024-05-14"); absent without any. */
  kept_unread_days?: string;
  /** Records of the answers that gave no row for lacking their key (rrd_id, srid, a product or a supply id). */
  rows_without_key: number;
}

export interface RebuildReport {
  per_class: ClassReport[];
  total_blobs_read: number;
  total_rows_inserted: number;
  total_errors: number;
  duration_ms: number;
  snapshot_id: string | null;
  snapshot_error: string | null;
  total_days_kept_no_answer: number;
  total_days_kept_unread: number;
  total_rows_without_key: number;
}

export const seconds = (milliseconds: number): string => formatDecimal(milliseconds / 1000, 1);
