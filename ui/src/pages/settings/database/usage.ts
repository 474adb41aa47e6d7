// The snapshot list's figures: how much of the retention budget the snapshots use, its colour, and
// which snapshots are automatic.
import { countRu } from "../../../shared/plural";
import type { SnapshotEntry } from "../../../shared/snapshotEntry";

/** The retention policy's size limit: two thousand million bytes, not 2 GiB. */
export const SNAPSHOT_BUDGET_BYTES = 2_000_000_000;

export interface VaultStatus {
  schema_version: number;
  path: string;
  primary_db_size_bytes: number;
  snapshots_size_bytes: number;
  snapshot_count: number;
}

export interface SnapshotRow extends SnapshotEntry {
  reason: string;
  integrity_verified_at: string | null;
}

export interface CheckReport {
  ok: boolean;
  errors: string[];
  duration_ms: number;
}

export interface GcReport {
  deleted: string[];
  kept_auto: number;
  kept_manual: number;
}

/** The share of the budget in use, at most 100; 0 before the status is loaded. */
export const usagePercent = (status: VaultStatus | null): number =>
  status ? Math.min(100, (status.snapshots_size_bytes / SNAPSHOT_BUDGET_BYTES) * 100) : 0;

export function usageColour(percent: number): string {
  if (percent >= 90) return "#ef4444";
  if (percent >= 75) return "#f59e0b";
  return "#22c55e";
}

export const isAutomatic = (id: string): boolean => id.startsWith("auto_");

export function gcText(report: GcReport): string {
  if (report.deleted.length === 0) return "Очистка не требовалась — все snapshot'ы в пределах лимитов.";
  const removed = countRu(report.deleted.length, "старый auto-snapshot", "старых auto-snapshot'а", "старых auto-snapshot'ов");
  return `Удалено ${removed}. Осталось: auto=${report.kept_auto}, manual=${report.kept_manual}.`;
}
