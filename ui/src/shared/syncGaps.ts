// What `get_sync_gaps` answers: the days no synchronisation has covered yet, and the days whose
// compliance data a run still owes or had. The synchronisation page and the compliance tab both read it.

export interface SyncGaps {
  cold_start: boolean;
  yesterday: string;
  coverage_from: string | null;
  coverage_to: string | null;
  missing_days: number;
  ranges: [string, string][];
  total_days_to_fetch: number;
  /** The days whose penalties and deductions the compliance pass still owes; absent when none. */
  compliance_owed_days?: string[];
  /** The days whose penalties and deductions a run had and no later run owes; absent when none. */
  compliance_fetched_days?: string[];
}
