// The lines that tell a clearing's and an integrity check's progress while they run, from the
// events the native side sends at each of their steps.
import { countRu } from "../../../shared/plural";

/** The payload of `clear_database_progress`. */
export interface ClearingProgress {
  stage: "tables" | "raw" | "compaction";
  table: string;
  table_number: number;
  tables: number;
  rows_deleted: number;
}

/** "⏳ Очистка: financial_reports (5 из 12) — удалено 120 000 строк"; before the first event "⏳ Очистка…". */
export function clearingText(progress: ClearingProgress | null): string {
  if (!progress) return "⏳ Очистка…";
  if (progress.stage === "raw") return "⏳ Очистка: raw cache и курсоры синхронизации";
  if (progress.stage === "compaction") return "⏳ Сжатие файла базы…";
  const rows = progress.rows_deleted > 0 ? ` — удалено ${countRu(progress.rows_deleted, "строка", "строки", "строк")}` : "";
  return `⏳ Очистка: ${progress.table} (${progress.table_number} из ${progress.tables})${rows}`;
}

const INTEGRITY_STAGES: Record<string, string> = { file: "файл базы", sums: "суммы дашбордов" };

/** "⏳ Проверка целостности: файл базы…", or without a stage yet "⏳ Проверка целостности…". */
export function integrityText(stage: string | null): string {
  const named = stage ? INTEGRITY_STAGES[stage] : undefined;
  return named ? `⏳ Проверка целостности: ${named}…` : "⏳ Проверка целостности…";
}
