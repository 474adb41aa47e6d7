// What a vault import reports, as the first-run wizard and the database settings both show it: the
// rows it brought and the raw files it could not restore.
import { formatCount } from "./format";
import { vaultFailureText } from "./vaultFailure";

export interface ImportReport {
  imported_row_counts: Record<string, number>;
  archive_schema_version: number;
  archive_app_version: string;
  applied_migrations: number[];
  /** Raw files left out once the file system refused one after the database went live, and why. */
  raw_files_not_restored: number;
  raw_restore_error: string | null;
}

/** What an import that did happen left out of the raw cache; empty when it restored every raw file. */
export function rawFilesLeftOutText(report: ImportReport): string {
  if (!report.raw_restore_error) return "";
  return `База импортирована, но raw-файлов не восстановлено: ${formatCount(report.raw_files_not_restored)} (${vaultFailureText(report.raw_restore_error)}).`;
}

/** A report's row counts per table as the total of rows and the number of tables. */
export function rowTotals(counts: Record<string, number>): { rows: number; tables: number } {
  const values = Object.values(counts);
  return { rows: values.reduce((sum, rows) => sum + rows, 0), tables: values.length };
}
