// The period bar's state and its presets. Presets are local calendar dates of the user's clock.
import { isoDay } from "./buckets";
import type { GroupBy } from "./types";

export type Preset = "month" | "quarter" | "year" | "all" | "custom";

export interface Period {
  from: string;
  to: string;
  groupBy: GroupBy;
  preset: Preset;
}

export const PRESET_BUTTONS: { preset: Exclude<Preset, "custom">; label: string }[] = [
  { preset: "month", label: "Текущий месяц" },
  { preset: "quarter", label: "Текущий квартал" },
  { preset: "year", label: "Текущий год" },
  { preset: "all", label: "Всё время" },
];

export const GROUP_OPTIONS: { groupBy: GroupBy; label: string }[] = [
  { groupBy: "week", label: "Неделя" },
  { groupBy: "month", label: "Месяц" },
  { groupBy: "quarter", label: "Квартал" },
  { groupBy: "year", label: "Год" },
];

/** The range and grouping a preset stands for on the local day of `now`. */
export function presetPeriod(preset: Exclude<Preset, "custom">, now: Date = new Date()): Period {
  const year = now.getFullYear();
  const month = now.getMonth() + 1;
  const months = (first: number, last: number) => ({ from: isoDay(year, first, 1), to: isoDay(year, last + 1, 0) });
  switch (preset) {
    case "month":
      return { ...months(month, month), groupBy: "month", preset };
    case "quarter": {
      const first = Math.floor((month - 1) / 3) * 3 + 1;
      return { ...months(first, first + 2), groupBy: "month", preset };
    }
    case "year":
      return { ...months(1, 12), groupBy: "month", preset };
    case "all":
      return { from: "1970-01-01", to: "2100-12-31", groupBy: "year", preset };
  }
}

/** Today's local date as "YYYY-MM-DD". */
export const localToday = (now: Date = new Date()): string => isoDay(now.getFullYear(), now.getMonth() + 1, now.getDate());
