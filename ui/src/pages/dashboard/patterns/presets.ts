// The patterns tab's own period presets, relative to yesterday (a local date).
import { addDays } from "../../../shared/dates";
import type { Period } from "../types";

export type PatternPreset = "7d" | "30d" | "3m" | "custom";

export const PATTERN_PRESETS: { key: PatternPreset; label: string }[] = [
  { key: "7d", label: "7 дней" },
  { key: "30d", label: "30 дней" },
  { key: "3m", label: "3 месяца" },
  { key: "custom", label: "Произвольный" },
];

/** The same day three months back; a day that month lacks rolls over into the next. */
function threeMonthsBefore(date: string): string {
  const [year, month, day] = date.split("-").map(Number);
  return new Date(Date.UTC(year, month - 1 - 3, day)).toISOString().slice(0, 10);
}

export function patternRange(preset: PatternPreset, yesterday: string): Period | null {
  switch (preset) {
    case "7d":
      return { from: addDays(yesterday, -6), to: yesterday };
    case "30d":
      return { from: addDays(yesterday, -29), to: yesterday };
    case "3m":
      return { from: threeMonthsBefore(yesterday), to: yesterday };
    case "custom":
      return null;
  }
}
