// Calendar rules of the forecast: weeks start on the anchor Monday; dates are "YYYY-MM-DD" texts.

const pad = (n: number) => String(n).padStart(2, "0");

function fromIso(date: string): Date {
  const [y, m, d] = date.slice(0, 10).split("-").map(Number);
  return new Date(Date.UTC(y, m - 1, d));
}

const toIso = (date: Date) => `${date.getUTCFullYear()}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())}`;

export function addDays(date: string, days: number): string {
  const value = fromIso(date);
  value.setUTCDate(value.getUTCDate() + days);
  return toIso(value);
}

/** The first day of week `week` (from 1). */
export const weekStart = (anchor: string, week: number): string => addDays(anchor, (week - 1) * 7);

/** The week a date falls into, clamped to 1 … horizon. */
export function weekOfDate(anchor: string, date: string, horizon: number): number {
  const days = Math.round((fromIso(date).getTime() - fromIso(anchor).getTime()) / 86_400_000);
  return Math.min(Math.max(Math.floor(days / 7) + 1, 1), Math.max(horizon, 1));
}

/** Today's local date minus ((weekday + 6) mod 7) days. */
export function currentMonday(now = new Date()): string {
  const local = new Date(now.getFullYear(), now.getMonth(), now.getDate() - ((now.getDay() + 6) % 7));
  return `${local.getFullYear()}-${pad(local.getMonth() + 1)}-${pad(local.getDate())}`;
}

/** "dd.mm.yyyy" from a date's first ten characters; an empty date is "". */
export function dottedDate(date: string | null | undefined): string {
  if (!date) return "";
  const [y, m, d] = date.slice(0, 10).split("-");
  return `${d}.${m}.${y}`;
}

/** Stale when the anchor's date is before the current Monday (a text comparison). */
export const isStale = (anchor: string, monday = currentMonday()): boolean => anchor.slice(0, 10) < monday;
