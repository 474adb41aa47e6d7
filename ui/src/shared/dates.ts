// Calendar arithmetic on "YYYY-MM-DD" texts, free of any time zone.

const DAY_MS = 86_400_000;

/** The date `days` calendar days after `date` (before it when negative). */
export function addDays(date: string, days: number): string {
  return new Date(Date.parse(`${date}T00:00:00Z`) + days * DAY_MS).toISOString().slice(0, 10);
}

/** Every date from `from` to `to`, both included; none when `from` is later. */
export function dateSpan(from: string, to: string): string[] {
  const dates: string[] = [];
  for (let date = from; date <= to; date = addDays(date, 1)) dates.push(date);
  return dates;
}

const pad = (value: number) => String(value).padStart(2, "0");

/** The local calendar date of `now` as "YYYY-MM-DD", never through UTC. */
export function localDate(now: Date = new Date()): string {
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

/** Today as the UTC calendar date "YYYY-MM-DD". */
export function utcToday(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

/** Ascending dates as runs of consecutive days: "2025-01-05 — 2025-01-07, 2025-01-09". */
export function dayRuns(dates: readonly string[]): string {
  const runs: [string, string][] = [];
  for (const date of dates) {
    const run = runs.at(-1);
    if (run && date === addDays(run[1], 1)) run[1] = date;
    else runs.push([date, date]);
  }
  return runs.map(([first, last]) => (first === last ? first : `${first} — ${last}`)).join(", ");
}
