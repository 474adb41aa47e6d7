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

const KIB = 1024;
const MIB = KIB * KIB;
const GIB = MIB * KIB;

/** A byte count as "512 B", "1.5 KB", "2.0 MB" or "1.25 GB" (1024 per step, decimal point). */
export function formatFileSize(bytes: number): string {
  if (bytes < KIB) return `${bytes} B`;
  if (bytes < MIB) return `${(bytes / KIB).toFixed(1)} KB`;
  if (bytes < GIB) return `${(bytes / MIB).toFixed(1)} MB`;
  return `${(bytes / GIB).toFixed(2)} GB`;
}

const moneyFormat = new Intl.NumberFormat("ru-RU", { minimumFractionDigits: 2, maximumFractionDigits: 2 });
const MINUS = "\u2212";

/** Roubles with exactly two decimals, grouped for ru-RU, followed by " ₽"; negatives carry U+2212. */
export function formatMoney(value: MaybeNumber): string {
  if (!isNumber(value)) return MISSING;
  const negative = Math.round(value * 100) < 0;
  return `${negative ? MINUS : ""}${moneyFormat.format(Math.abs(value))} ₽`;
}
