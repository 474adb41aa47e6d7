// The tab's period: local calendar dates, by default from 30 days back to yesterday, and the
// forms the compliance sync wants them in.

export interface Period {
  dateFrom: string;
  dateTo: string;
}

const pad = (value: number) => String(value).padStart(2, "0");

/** The local calendar date `days` days before `now`, as YYYY-MM-DD. */
export function localDateDaysAgo(days: number, now: Date = new Date()): string {
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() - days);
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}

/** The last `days` days up to yesterday; the presets and the default (30) use it. */
export function lastDays(days: number, now: Date = new Date()): Period {
  return { dateFrom: localDateDaysAgo(days, now), dateTo: localDateDaysAgo(1, now) };
}

export const DEFAULT_DAYS = 30;
export const PRESETS = [7, 30, 90].map((days) => ({ label: `${days} дней`, days }));

/** The calendar date after `date` (YYYY-MM-DD), counted in UTC so no zone shifts it. */
export function nextDate(date: string): string {
  const day = new Date(`${date}T00:00:00Z`);
  day.setUTCDate(day.getUTCDate() + 1);
  return day.toISOString().slice(0, 10);
}

/**
 * The arguments of `sync_compliance_now`: the Iso pair spans the whole period, from midnight UTC of
 * its first day to midnight UTC after its last (records carry times inside the day); the Ymd pair is
 * the bare dates.
 */
export function syncArguments(period: Period) {
  return {
    dateFromIso: `${period.dateFrom}T00:00:00Z`,
    dateToIso: `${nextDate(period.dateTo)}T00:00:00Z`,
    dateFromYmd: period.dateFrom,
    dateToYmd: period.dateTo,
  };
}
