export { countRu, pluralRu } from "./plural";

/** The missing-value mark of every formatter. */
export const MISSING = "—";

type MaybeNumber = number | null | undefined;

function isNumber(value: MaybeNumber): value is number {
  return typeof value === "number" && !Number.isNaN(value);
}

const countFormat = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 0 });

export function formatCount(value: MaybeNumber): string {
  return isNumber(value) ? countFormat.format(Math.round(value)) : MISSING;
}

export function formatRating(value: MaybeNumber): string {
  return isNumber(value) && value !== 0 ? formatDecimal(value, 2) : MISSING;
}

const decimalFormats = [0, 1, 2, 3].map(
  (digits) => new Intl.NumberFormat("ru-RU", { minimumFractionDigits: digits, maximumFractionDigits: digits }),
);

/** A number with `digits` decimals (0 to 3, one by default) and the Russian decimal comma: "12,3";
 * a value that rounds to zero shows no sign, never "-0,0". */
export function formatDecimal(value: MaybeNumber, digits: 0 | 1 | 2 | 3 = 1): string {
  if (!isNumber(value)) return MISSING;
  return decimalFormats[digits].format(roundsToZero(value, digits) ? 0 : value);
}

const upToFormats = [1, 2].map((digits) => new Intl.NumberFormat("ru-RU", { maximumFractionDigits: digits }));

/** Up to `digits` decimals (one by default) with the decimal comma, without trailing zeros: "12",
 * "12,5", "4,33". */
export function formatUpToDecimals(value: MaybeNumber, digits: 1 | 2 = 1): string {
  if (!isNumber(value)) return MISSING;
  return upToFormats[digits - 1].format(roundsToZero(value, digits) ? 0 : value);
}

/** Whether `value` shows as zero with `digits` decimals. */
export const roundsToZero = (value: number, digits = 0): boolean => Math.round(Math.abs(value) * 10 ** digits) === 0;

/** A percent with `digits` decimals (0 to 2, one by default) and the Russian decimal comma: "12,3%". */
export function formatPercent(value: MaybeNumber, digits: 0 | 1 | 2 = 1): string {
  return isNumber(value) ? `${formatDecimal(value, digits)}%` : MISSING;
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

/** A byte count as "512 B", "1,5 KB", "2,0 MB" or "1,25 GB" (1024 per step, decimal comma); with
 * `largest` "MB" the megabytes go on past a gibibyte. */
export function formatFileSize(bytes: number, largest: "GB" | "MB" = "GB"): string {
  if (bytes < KIB) return `${bytes} B`;
  if (bytes < MIB) return `${formatDecimal(bytes / KIB, 1)} KB`;
  if (bytes < GIB || largest === "MB") return `${formatDecimal(bytes / MIB, 1)} MB`;
  return `${formatDecimal(bytes / GIB, 2)} GB`;
}

/** The settings' name of the same byte formatter. */
export const formatBytes = (bytes: number): string => formatFileSize(bytes);

const dateTimeRu = new Intl.DateTimeFormat("ru-RU", {
  day: "2-digit",
  month: "2-digit",
  year: "numeric",
  hour: "2-digit",
  minute: "2-digit",
});

/** A date-time as "15.12.2026, 09:05" in local time; a text that is no time comes back unchanged. */
export function formatDateTimeRu(value: string): string {
  const at = Date.parse(value);
  return Number.isNaN(at) ? value : dateTimeRu.format(at);
}

/** The distance from now to a time: "через 5 мин", "2 ч назад"; a text that is no time comes back unchanged. */
export function formatRelativeTime(value: string, now: number = Date.now()): string {
  const at = Date.parse(value);
  if (Number.isNaN(at)) return value;
  const seconds = Math.round((at - now) / 1000);
  const future = seconds > 0;
  const distance = Math.abs(seconds);
  if (distance < MINUTE) return future ? "через <1 мин" : "только что";
  const [amount, unit] =
    distance < HOUR
      ? [Math.round(distance / MINUTE), "мин"]
      : distance < DAY
        ? [Math.round(distance / HOUR), "ч"]
        : [Math.round(distance / DAY), "дн"];
  return future ? `через ${amount} ${unit}` : `${amount} ${unit} назад`;
}

const moneyFormat = new Intl.NumberFormat("ru-RU", { minimumFractionDigits: 2, maximumFractionDigits: 2 });
export const MINUS = "\u2212";

/** U+2212 before a shown magnitude that is not zero: an amount that rounds to nothing is never "−0". */
export const minusBefore = (shown: string): string => (/[1-9]/.test(shown) ? `${MINUS}${shown}` : shown);

/** The shown magnitude of `value`, with U+2212 when the value is negative and the magnitude shows more than zero. */
export const withSign = (value: number, magnitude: string): string => (value < 0 ? minusBefore(magnitude) : magnitude);

/** Roubles with exactly two decimals, grouped for ru-RU, followed by " ₽"; negatives carry U+2212. */
export function formatMoney(value: MaybeNumber): string {
  if (!isNumber(value)) return MISSING;
  return `${withSign(value, moneyFormat.format(Math.abs(value)))} ₽`;
}

/** Whole roubles with Russian grouping followed by " ₽". */
export function formatRoubles(value: MaybeNumber): string {
  return isNumber(value) ? `${formatCount(value)} ₽` : MISSING;
}

/** A value with its unit: "%" or "pct" as formatPercent, any other unit a whole number, a space and the unit. */
export function formatWithUnit(value: MaybeNumber, unit: string): string {
  if (!isNumber(value)) return MISSING;
  if (unit === "%" || unit === "pct") return formatPercent(value);
  return unit ? `${formatCount(value)} ${unit}` : formatCount(value);
}
