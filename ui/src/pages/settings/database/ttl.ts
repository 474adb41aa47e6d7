// The raw cache's retention in months as typed: an empty input clears it, otherwise a whole
// number from 0 to 240.
export const MAX_TTL_MONTHS = 240;

export const TTL_ERROR = "TTL должен быть целым числом от 0 до 240 (в месяцах).";

/** The months to store, or null when the text is no whole number in range. */
export function ttlMonthsFrom(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === "") return 0;
  const months = Number(trimmed);
  return Number.isInteger(months) && months >= 0 && months <= MAX_TTL_MONTHS ? months : null;
}

export const ttlSavedText = (months: number): string =>
  months === 0 ? "Настройка TTL очищена." : `Сохранено: удалять raw старше ${months} мес.`;

/** A stored retention the age clean-up can use: at least one month. */
export const usableTtl = (stored: number | null): stored is number => stored !== null && stored >= 1;

export interface RawStats {
  total_files: number;
  total_size_bytes: number;
  latest_fetched_at: string | null;
  per_endpoint: { endpoint: string; count: number; size_bytes: number; latest_fetched_at: string | null }[];
}
