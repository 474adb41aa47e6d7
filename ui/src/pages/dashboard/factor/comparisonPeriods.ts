// The two periods of a factor-analysis comparison mode, relative to yesterday (a local date).
// Month arithmetic counts whole months; the modes only use first days, and YoY moves a 29
// February that the earlier year lacks to the 28th.
import { addDays } from "../../../shared/dates";
import type { Period } from "../types";

export type ComparisonMode = "WoW" | "WoW-2" | "MoM" | "MoM-2" | "QoQ" | "YoY" | "custom";

export const COMPARISON_MODES: { key: ComparisonMode; label: string }[] = [
  { key: "WoW", label: "Неделя vs пред." },
  { key: "WoW-2", label: "Неделя vs 2 нед. назад" },
  { key: "MoM", label: "Месяц vs пред." },
  { key: "MoM-2", label: "Месяц vs 2 мес. назад" },
  { key: "QoQ", label: "Квартал vs пред." },
  { key: "YoY", label: "Год назад" },
  { key: "custom", label: "Произвольный" },
];

export interface CustomDates {
  currFrom: string;
  currTo: string;
  prevFrom: string;
  prevTo: string;
}

export interface ComparisonPeriods {
  current: Period;
  previous: Period;
  warning: string | null;
}

export const LEAP_WARNING = "Високосный год: curr-период обрезан на 1 день (29 февраля) для сохранения равных длительностей.";

const pad = (value: number) => String(value).padStart(2, "0");
const parts = (date: string) => date.split("-").map(Number) as [number, number, number];

/** The first day of the month `months` after the month of `date`. */
function firstOfMonth(date: string, months: number): string {
  const [year, month] = parts(date);
  const index = year * 12 + (month - 1) + months;
  return `${Math.floor(index / 12)}-${pad((index % 12) + 1)}-01`;
}

const daysBetween = (from: string, to: string) => Math.round((Date.parse(to) - Date.parse(from)) / 86_400_000);

/** The period from the first of the month `back` months before the current period's start, as long as it. */
function shiftedMonths(yesterday: string, firstMonths: number, back: number): { current: Period; previous: Period } {
  const start = firstOfMonth(yesterday, firstMonths);
  const length = daysBetween(start, yesterday);
  const previousStart = firstOfMonth(start, -back);
  return { current: { from: start, to: yesterday }, previous: { from: previousStart, to: addDays(previousStart, length) } };
}

export function comparisonPeriods(mode: ComparisonMode, yesterday: string, custom: CustomDates): ComparisonPeriods | null {
  const [year, month, day] = parts(yesterday);
  switch (mode) {
    case "WoW":
    case "WoW-2": {
      const weekday = new Date(Date.UTC(year, month - 1, day)).getUTCDay();
      const sunday = addDays(yesterday, -weekday);
      const back = mode === "WoW" ? 7 : 14;
      return {
        current: { from: addDays(sunday, -6), to: sunday },
        previous: { from: addDays(sunday, -6 - back), to: addDays(sunday, -back) },
        warning: null,
      };
    }
    case "MoM":
      return { ...shiftedMonths(yesterday, 0, 1), warning: null };
    case "MoM-2":
      return { ...shiftedMonths(yesterday, 0, 2), warning: null };
    case "QoQ":
      return { ...shiftedMonths(yesterday, -((month - 1) % 3), 3), warning: null };
    case "YoY": {
      const leapDay = month === 2 && day === 29;
      const to = leapDay ? `${year}-02-28` : yesterday;
      return {
        current: { from: `${year}-01-01`, to },
        previous: { from: `${year - 1}-01-01`, to: `${year - 1}-${pad(month)}-${pad(leapDay ? 28 : day)}` },
        warning: leapDay ? LEAP_WARNING : null,
      };
    }
    case "custom":
      if (!custom.currFrom || !custom.currTo || !custom.prevFrom || !custom.prevTo) return null;
      return { current: { from: custom.currFrom, to: custom.currTo }, previous: { from: custom.prevFrom, to: custom.prevTo }, warning: null };
  }
}
