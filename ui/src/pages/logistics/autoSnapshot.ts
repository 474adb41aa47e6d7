// The daily snapshot of the localization index: saved once a local calendar day, the first time a
// report with orders arrives while no synchronisation runs. The native side keeps one snapshot per
// day, so a repeat after a finished synchronisation replaces that day's values.
import { save_localization_snapshot } from "../../api/commands";
import type { LocalizationReport } from "./types";

export const AUTO_SNAPSHOT_KEY = "logistics:autoSnapshotDate";

/** The day to save for this report, or null when nothing is to be saved. */
export function snapshotDayToSave(report: LocalizationReport | null, isSyncing: boolean, savedDay: string | null): string | null {
  if (!report || report.total_orders <= 0 || isSyncing) return null;
  const day = report.computed_for_date.slice(0, 10);
  return day === savedDay ? null : day;
}

// Two reports can arrive before the first save answers; the second must not save again.
let savingDay: string | null = null;

export async function autoSnapshot(report: LocalizationReport | null, isSyncing: boolean, onSaved: () => void): Promise<void> {
  const day = snapshotDayToSave(report, isSyncing, localStorage.getItem(AUTO_SNAPSHOT_KEY));
  if (day === null || day === savingDay) return;
  savingDay = day;
  try {
    await save_localization_snapshot();
    localStorage.setItem(AUTO_SNAPSHOT_KEY, day);
    onSaved();
  } catch (failure) {
    console.error("[Logistics] auto-snapshot failed:", failure);
  } finally {
    savingDay = null;
  }
}

/** After a finished synchronisation the day is saved again with the fresh data. */
export const forgetAutoSnapshot = (): void => localStorage.removeItem(AUTO_SNAPSHOT_KEY);
