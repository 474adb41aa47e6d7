// Kopecks as the cash bridge shows and reads them. Money fields take roubles with an optional
// fraction ("12 345,67"); percent fields hold basis points.
import { readNumber } from "../../../shared/numbers";
import { MINUS } from "../shared/money";

const roubles = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 0 });

const signed = (value: number, text: string) => (value < 0 && text !== "0" ? `${MINUS}${text}` : text);

/** Whole roubles, grouped, without a currency sign. */
export function plainKopecks(kopecks: number): string {
  const whole = Math.round(kopecks / 100);
  return signed(whole, roubles.format(Math.abs(whole)));
}

/** Whole roubles with " ₽". */
export const moneyKopecks = (kopecks: number): string => `${plainKopecks(kopecks)} ₽`;

/** Thousands of roubles with "к" from 1 000 roubles on, else whole roubles. */
export function shortKopecks(kopecks: number): string {
  const r = kopecks / 100;
  if (Math.abs(r) >= 1000) return `${Math.round(r / 1000)}к`;
  return String(Math.round(r));
}

/** A typed rouble amount as kopecks, read as every money field reads; an unreadable text is 0. */
export function parseRoubles(text: string): number {
  const value = readNumber(text);
  return value === null ? 0 : Math.round(value * 100);
}

/** Basis points shown as a percentage. */
export const percentOfBps = (bps: number): string => String(bps / 100);

/** A typed percentage as basis points, rounded, never below 0; unreadable is 0. */
export function parseBps(text: string): number {
  const value = readNumber(text);
  return value === null ? 0 : Math.max(0, Math.round(value * 100));
}
