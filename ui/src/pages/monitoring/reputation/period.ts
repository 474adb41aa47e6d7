// The tab's period: UTC calendar dates, by default the last 90 days up to today, and the whole-day
// texts the reputation commands take.

export interface Period {
  dateFrom: string;
  dateTo: string;
}

/** The UTC calendar date `days` calendar days before `now`, as YYYY-MM-DD. */
export function utcDateDaysAgo(days: number, now: Date = new Date()): string {
  const moved = new Date(now.getTime());
  moved.setUTCDate(moved.getUTCDate() - days);
  return moved.toISOString().slice(0, 10);
}

/** From `days` days back to today; the presets and the default (90) use it. */
export function lastDays(days: number, now: Date = new Date()): Period {
  return { dateFrom: utcDateDaysAgo(days, now), dateTo: utcDateDaysAgo(0, now) };
}

export const DEFAULT_DAYS = 90;
export const PRESETS = [
  { label: "7 дней", days: 7 },
  { label: "30 дней", days: 30 },
  { label: "90 дней", days: 90 },
  { label: "Год", days: 365 },
] as const;

/** The first second of the first day and the last second of the last day. */
export function periodBounds(period: Period): { periodFrom: string; periodTo: string } {
  return { periodFrom: `${period.dateFrom}T00:00:00Z`, periodTo: `${period.dateTo}T23:59:59Z` };
}
