// The periods of the filter bar: the presets, the chart period the first load picks, and the
// preceding period of equal length. All are local calendar dates "YYYY-MM-DD".
import { addDays, localDate } from "../../shared/dates";
import type { Period } from "./types";

export type Preset = "1d" | "7d" | "30d" | "month" | "custom";

export const PRESETS: { key: Preset; label: string }[] = [
  { key: "1d", label: "День" },
  { key: "7d", label: "7 дней" },
  { key: "30d", label: "30 дней" },
  { key: "month", label: "Месяц" },
  { key: "custom", label: "Произвольный" },
];

const DAY_MS = 86_400_000;
/** The daily charts show at most this many days back from today. */
const CHART_DAYS = 30;
/** The sparklines cover the days from today − 42 to yesterday. */
export const SPARKLINE_DAYS = 42;

export const localToday = (now: Date = new Date()): string => localDate(now);
export const localYesterday = (now: Date = new Date()): string => addDays(localDate(now), -1);

/** The period of a preset relative to yesterday; `custom` leaves the typed dates. */
export function presetRange(preset: Preset, yesterday: string): Period | null {
  switch (preset) {
    case "1d":
      return { from: yesterday, to: yesterday };
    case "7d":
      return { from: addDays(yesterday, -6), to: yesterday };
    case "30d":
      return { from: addDays(yesterday, -29), to: yesterday };
    case "month":
      return { from: `${yesterday.slice(0, 8)}01`, to: yesterday };
    case "custom":
      return null;
  }
}

/** The chart period after a load of the whole table: the last 30 days up to its last date, not before its first. */
export function chartPeriod(dateRange: { min: string; max: string }, today: string): Period {
  const earliest = addDays(today, -(CHART_DAYS - 1));
  const lower = dateRange.min || earliest;
  const upper = dateRange.max || today;
  return { from: earliest < lower ? lower : earliest, to: upper };
}

/** The selected period when the preset gives none: from 29 days before today up to the table's end. */
export function fallbackSelectedPeriod(dateRange: { max: string }, today: string): Period {
  return { from: addDays(today, -(CHART_DAYS - 1)), to: dateRange.max || today };
}

/** The period of equal length that ends the day before `period` begins. */
export function precedingPeriod(period: Period): Period {
  const length = Math.round((Date.parse(period.to) - Date.parse(period.from)) / DAY_MS) + 1;
  return { from: addDays(period.from, -length), to: addDays(period.from, -1) };
}

/** The sparklines' 42 days: today − 42 to yesterday. */
export function sparklinePeriod(today: string): Period {
  return { from: addDays(today, -SPARKLINE_DAYS), to: addDays(today, -1) };
}

export const periodSet = (period: Period | null): period is Period => Boolean(period?.from && period.to);
