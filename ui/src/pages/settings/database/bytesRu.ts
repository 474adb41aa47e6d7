// The clean-up section's own byte format, in Russian units ("512 Б", "1.5 КБ", "3.00 МБ"), and what it
// says after a cabinet wipe.
import { countRu } from "../../../shared/plural";
import { formatDecimal } from "../../../shared/format";

const KIB = 1024;
const MIB = KIB * KIB;

export function formatBytesRu(bytes: number): string {
  if (bytes < KIB) return `${bytes} Б`;
  if (bytes < MIB) return `${formatDecimal(bytes / KIB, 1)} КБ`;
  return `${formatDecimal(bytes / MIB, 2)} МБ`;
}

export interface WipeReport {
  raw_files_deleted: number;
  raw_bytes_freed: number;
  raw_index_rows: number;
  wb_token_cleared: boolean;
  cursors_reset: number;
}

export const wipeStatusText = (report: WipeReport): string =>
  `Кабинет очищен. Raw файлов: ${report.raw_files_deleted}, освобождено ${formatBytesRu(report.raw_bytes_freed)}. ` +
  `WB токен ${report.wb_token_cleared ? "удалён" : "не найден"}. Sync курсоров сброшено: ${report.cursors_reset}.`;

/** The lines of the green block after a wipe. */
export const wipeReportLines = (report: WipeReport): string[] => [
  `• Raw layer: ${countRu(report.raw_files_deleted, "файл", "файла", "файлов")} (${formatBytesRu(report.raw_bytes_freed)}), ${countRu(report.raw_index_rows, "индекс-запись", "индекс-записи", "индекс-записей")}`,
  `• Sync cursors сброшено: ${report.cursors_reset}`,
  `• WB токен: ${report.wb_token_cleared ? "удалён" : "не было"}`,
];
