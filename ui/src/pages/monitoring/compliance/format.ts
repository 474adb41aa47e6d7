// How the penalties tab writes the values of its records: whole roubles, charges with a minus sign,
// dates as DD.MM.YYYY, sizes as "Ш × Д × В", and the photo addresses it may show.
import { formatCount, formatDate, minusBefore, MISSING } from "../../../shared/format";
import { safeUrl } from "../safeUrl";

const isAmount = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);
const isPresent = (value: unknown) => value !== null && value !== undefined && value !== "";

/** Whole roubles, rounded, grouped as ru-RU; "—" for a missing or non-numeric value. */
export const money = (value: unknown): string => (isAmount(value) ? formatCount(value) : MISSING);

/** An amount the marketplace charged: "−" and the money, none before a charge of 0. */
export const charge = (value: unknown): string => (isAmount(value) ? minusBefore(money(value)) : MISSING);

/** A present value as text followed by `unit` (" ₽", " л", "%"); "—" for a missing one. */
export function withUnit(value: unknown, unit = ""): string {
  return isPresent(value) ? `${String(value)}${unit}` : MISSING;
}

export const rubles = (value: unknown): string => (isAmount(value) ? `${money(value)} ₽` : MISSING);

/** A per-cent figure rounded to a whole number. */
export const percent = (value: unknown): string => (isAmount(value) ? `${Math.round(value)}%` : MISSING);

export const date = (value: unknown): string => formatDate(typeof value === "string" ? value : null);

/** Three sizes joined by " × ", a missing one written "?". */
export function dimensions(...sizes: unknown[]): string {
  return sizes.map((size) => (isPresent(size) ? String(size) : "?")).join(" × ");
}

/** The photo addresses of a record's JSON array text: its text elements that are web addresses. */
export function photoUrls(json: unknown): string[] {
  if (typeof json !== "string") return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(json);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed.map(safeUrl).filter((url): url is string => url !== null);
}
