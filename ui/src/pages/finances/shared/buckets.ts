// Bucket keys of the ledger reports ("2025", "2025-Q1", "2025-03", the Monday "2025-03-03"):
// their labels and the date ranges they cover. Pure calendar arithmetic, no time zone involved.
import type { GroupBy } from "./types";

const MONTHS = ["Янв", "Фев", "Мар", "Апр", "Май", "Июн", "Июл", "Авг", "Сен", "Окт", "Ноя", "Дек"];

const YEAR = /^(\d{4})$/;
const QUARTER = /^(\d{4})-Q([1-4])$/;
const MONTH = /^(\d{4})-(\d{2})$/;
const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

export interface DateRange {
  from: string;
  to: string;
}

const pad = (n: number) => String(n).padStart(2, "0");

/** A calendar day as "YYYY-MM-DD"; `month` counts from 1, overflowing days roll over. */
export function isoDay(year: number, month: number, day: number): string {
  const date = new Date(Date.UTC(year, month - 1, day));
  return `${date.getUTCFullYear()}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())}`;
}

const monthRange = (year: number, first: number, last: number): DateRange => ({
  from: isoDay(year, first, 1),
  to: isoDay(year, last + 1, 0),
});

/** How a bucket key shows in charts and table headers under `groupBy`; a key that does not fit stays as it is. */
export function bucketLabel(key: string, groupBy: GroupBy): string {
  let match: RegExpExecArray | null;
  if (groupBy === "quarter" && (match = QUARTER.exec(key))) return `${match[1]} Q${match[2]}`;
  if (groupBy === "week" && (match = DAY.exec(key))) return `${match[3]}.${match[2]}`;
  if (groupBy === "month" && (match = MONTH.exec(key))) {
    const month = Number(match[2]);
    if (month >= 1 && month <= 12) return `${MONTHS[month - 1]} ${match[1].slice(2)}`;
  }
  return key;
}

/** The days a bucket key covers (for drill-downs), or null for a key that does not fit `groupBy`. */
export function bucketRange(key: string, groupBy: GroupBy): DateRange | null {
  let match: RegExpExecArray | null;
  if (groupBy === "year" && (match = YEAR.exec(key))) return monthRange(Number(match[1]), 1, 12);
  if (groupBy === "quarter" && (match = QUARTER.exec(key))) {
    const first = (Number(match[2]) - 1) * 3 + 1;
    return monthRange(Number(match[1]), first, first + 2);
  }
  if (groupBy === "month" && (match = MONTH.exec(key))) {
    const month = Number(match[2]);
    return month >= 1 && month <= 12 ? monthRange(Number(match[1]), month, month) : null;
  }
  if (groupBy === "week" && (match = DAY.exec(key))) {
    const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
    return { from: isoDay(year, month, day), to: isoDay(year, month, day + 6) };
  }
  return null;
}
