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

/** The arguments of `sync_compliance_now`: midnight UTC of both days, and the bare dates. */
export function syncArguments(period: Period) {
  return {
    dateFromIso: `${period.dateFrom}T00:00:00Z`,
    dateToIso: `${period.dateTo}T00:00:00Z`,
    dateFromYmd: period.dateFrom,
    dateToYmd: period.dateTo,
  };
}
