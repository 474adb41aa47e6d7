// The speed report's shapes, its header figures, the refresh texts and the table's sorting.
import { formatDecimal, formatPercent } from "../../../shared/format";
import { pluralRu } from "../../../shared/plural";

export interface WarehouseRow {
  wh_id: number;
  office_name: string | null;
  display_name: string | null;
  federal_district: string | null;
  is_unknown: boolean;
  avg_time1_days: number;
  avg_time2_hours: number;
  top_choice_rate: number;
  top_choice_count: number;
  total_qty: number;
  recommended_priority: number;
}

export interface PriorityCell {
  region_id: number;
  region_name: string;
  wh_id: number;
  office_name: string | null;
  selection_rate: number;
  samples: number;
  avg_time1_days: number;
  avg_time2_hours: number;
}

export interface CoverageRow {
  region_name: string;
  region_fo: string | null;
  best_office_name: string | null;
  best_wh_fo: string | null;
  best_time2_hours: number;
  tier: "fast" | "medium" | "slow" | "no_data";
  is_local: boolean;
  message: string;
}

export interface SpeedReport {
  refresh: { started_at: string; completed_at: string | null; skus_total: number };
  per_warehouse: WarehouseRow[];
  priority_map: PriorityCell[];
  region_coverage: CoverageRow[];
  warnings: string[];
}

export interface RefreshStart {
  skus_total: number;
  dests_total: number;
  estimated_total_steps: number;
}
export interface RefreshProgress {
  current_step: number;
  total_steps: number;
  message: string;
  requests_failed: number;
}
export interface RefreshCompleted {
  status: string;
  snapshots_inserted: number;
  duration_ms: number;
}

export const startMessage = (start: RefreshStart) =>
  `Refresh запущен: ${start.skus_total} SKU × ${start.dests_total} dest = ~${start.estimated_total_steps} ${pluralRu(start.estimated_total_steps, "запрос", "запроса", "запросов")} (~5-7 мин).`;

export const progressPercent = (progress: RefreshProgress): number =>
  progress.total_steps === 0 ? 0 : Math.min(100, Math.round((progress.current_step / progress.total_steps) * 100));

export function completedMessage(done: RefreshCompleted): string {
  if (done.status === "completed")
    return `✓ Refresh завершён: ${done.snapshots_inserted} snapshots сохранено за ${formatDecimal(done.duration_ms / 1000, 1)}с`;
  return done.status === "cancelled" ? "⚠️ Refresh отменён" : "❌ Refresh failed";
}

/** Share of warehouses the marketplace chose at least once, or "—" without rows. */
export function coverageText(rows: WarehouseRow[]): string {
  if (rows.length === 0) return "—";
  return formatPercent((rows.filter((row) => row.top_choice_count > 0).length / rows.length) * 100);
}

export function medianTime1Text(rows: WarehouseRow[]): string {
  if (rows.length === 0) return "—";
  const days = rows.map((row) => row.avg_time1_days).sort((a, b) => a - b);
  const middle = Math.floor(days.length / 2);
  const median = days.length % 2 === 1 ? days[middle] : (days[middle - 1] + days[middle]) / 2;
  return `${formatDecimal(median, 1)} д`;
}

export type SortKey = "office" | "fo" | "time1" | "time2" | "topChoice" | "qty" | "priority";
export type SortDir = "asc" | "desc";

const collator = new Intl.Collator("ru");
const NUMERIC: Partial<Record<SortKey, (row: WarehouseRow) => number>> = {
  time1: (row) => row.avg_time1_days,
  time2: (row) => row.avg_time2_hours,
  topChoice: (row) => row.top_choice_rate,
  qty: (row) => row.total_qty,
  priority: (row) => row.recommended_priority,
};

export const warehouseName = (row: WarehouseRow): string => row.office_name || row.display_name || "";

function compare(key: SortKey, a: WarehouseRow, b: WarehouseRow): number {
  if (key === "office") return collator.compare(warehouseName(a), warehouseName(b));
  // A warehouse without a district sorts after every district.
  if (key === "fo") return collator.compare(a.federal_district ?? "я", b.federal_district ?? "я");
  const value = NUMERIC[key]!;
  return value(a) - value(b);
}

export function sortWarehouses(rows: WarehouseRow[], key: SortKey, dir: SortDir): WarehouseRow[] {
  const sign = dir === "asc" ? 1 : -1;
  return [...rows].sort((a, b) => sign * compare(key, a, b));
}

/** A click on the sort key flips it; another key starts ascending for names, descending for figures. */
export function nextSort(current: { key: SortKey; dir: SortDir }, clicked: SortKey): { key: SortKey; dir: SortDir } {
  if (current.key === clicked) return { key: clicked, dir: current.dir === "asc" ? "desc" : "asc" };
  return { key: clicked, dir: clicked === "office" || clicked === "fo" ? "asc" : "desc" };
}
