// What the vault export and import sections say about their reports and failures.
import { formatCount, pluralRu } from "../../../shared/format";
import { vaultFailureText } from "../../../shared/vaultFailure";
import { rawFilesLeftOutText, rowTotals, type ImportReport } from "../../../shared/vaultImport";

export interface ExportReport {
  path: string;
  zip_size_bytes: number;
  primary_db_size_bytes: number;
  schema_version: number;
  row_counts: Record<string, number>;
  primary_db_sha256: string;
  exported_at: string;
}

export interface VaultImportReport extends ImportReport {
  archive_vault_id: string;
  archive_exported_at: string;
  replaced_primary_stash: string | null;
}

/** "3 500 строк в 3 таблицах", rows grouped the Russian way. */
export function rowsInTables(counts: Record<string, number>): string {
  const { rows, tables } = rowTotals(counts);
  return `${formatCount(rows)} ${pluralRu(rows, "строка", "строки", "строк")} в ${tables} ${pluralRu(tables, "таблице", "таблицах", "таблицах")}`;
}

export function importDoneText(report: VaultImportReport): string {
  const migrations =
    report.applied_migrations.length > 0 ? ` (применено миграций: ${report.applied_migrations.join(", ")})` : "";
  const leftOut = rawFilesLeftOutText(report);
  return `Импорт завершён${migrations}.${leftOut ? ` ${leftOut}` : ""} Рекомендуется перезапустить приложение чтобы UI перечитал данные.`;
}

const FAILURE_HINTS: { marks: string[]; hint: string }[] = [
  {
    marks: ["VaultIdMismatch", "Vault id mismatch"],
    hint: " Если архив с другой машины — включите «Разрешить импорт из чужого vault'а».",
  },
  {
    marks: ["VaultNotEmpty", "not empty"],
    hint: " Текущая БД содержит данные. Включите «Заменить существующую БД» и подтвердите.",
  },
];

/** The native failure in the seller's words with the first hint whose mark its text contains; an
 * archive of a newer version is told to update the application by the words themselves. */
export function importFailureText(error: string): string {
  const hint = FAILURE_HINTS.find((entry) => entry.marks.some((mark) => error.includes(mark)))?.hint ?? "";
  return `Ошибка импорта: ${vaultFailureText(error)}${hint}`;
}
