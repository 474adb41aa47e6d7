/** The missing-value mark of every formatter. */
export const MISSING = "—";

type MaybeNumber = number | null | undefined;

function isNumber(value: MaybeNumber): value is number {
  return typeof value === "number" && !Number.isNaN(value);
}

/** Russian plural form: `one` for 1, 21, 101…, `few` for 2–4, 22…, `many` for 0, 5–20, 111…. */
export function pluralRu(n: number, one: string, few: string, many: string): string {
  const abs = Math.abs(n);
  const lastTwo = abs % 100;
  if (lastTwo >= 11 && lastTwo <= 19) return many;
  const last = abs % 10;
  if (last === 1) return one;
  if (last >= 2 && last <= 4) return few;
  return many;
}

const countFormat = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 0 });

export function formatCount(value: MaybeNumber): string {
  return isNumber(value) ? countFormat.format(Math.round(value)) : MISSING;
}

export function formatRating(value: MaybeNumber): string {
  return isNumber(value) && value !== 0 ? value.toFixed(2) : MISSING;
}

export function formatPercent(value: MaybeNumber): string {
  return isNumber(value) ? `${value.toFixed(1)}%` : MISSING;
}

/** "YYYY-MM-DD…" as "DD.MM.YYYY" without any time-zone conversion; other texts are cut to ten characters. */
export function formatDate(value: string | null | undefined): string {
  if (!value) return MISSING;
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(value);
  if (!match) return value.slice(0, 10);
  const [, year, month, day] = match;
  return `${day}.${month}.${year}`;
}

const MINUTE = 60;
const HOUR = 3_600;
const DAY = 86_400;

export function formatReviewAge(value: string | null | undefined, now: number = Date.now()): string {
  if (!value) return MISSING;
  const at = Date.parse(value);
  if (Number.isNaN(at)) return MISSING;
  const seconds = (now - at) / 1000;
  if (seconds < MINUTE) return "только что";
  if (seconds < HOUR) return `${Math.round(seconds / MINUTE)} мин назад`;
  if (seconds < DAY) return `${Math.round(seconds / HOUR)} ч назад`;
  if (seconds < 30 * DAY) return `${Math.round(seconds / DAY)} дн назад`;
  return formatDate(value);
}

export function starString(rating: number): string {
  const count = Math.min(5, Math.max(0, Math.round(rating)));
  return "★".repeat(count);
}
