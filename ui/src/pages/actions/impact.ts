// The 7-day before/after comparison of a completed action: its two periods, the metrics' totals
// and how the change is shown.
import { addDays } from "../../shared/dates";
import type { ChartEvent } from "../../shared/chartEventTypes";
import { formatPercent } from "../../shared/format";

export interface Period {
  from: string;
  to: string;
}

export const IMPACT_METRICS = [
  { key: "выкупы_руб", label: "Выручка" },
  { key: "заказы_шт", label: "Заказы" },
  { key: "чистая_прибыль_руб", label: "Прибыль" },
  { key: "затраты_рекламу_руб", label: "Реклама" },
  { key: "выкупы_шт", label: "Выкупы" },
];

/** Whether every day of the window after the action is over by `today`: until then its sums are
 * not a fall, there is simply no data yet. */
export function afterWindowPassed(event: ChartEvent, today: string): boolean {
  return impactPeriods(event).after.to < today;
}

/** Seven days before the action's day and seven after it, the day itself in neither. */
export function impactPeriods(event: ChartEvent): { before: Period; after: Period } {
  const day = event.executed_date ?? event.date;
  return { before: { from: addDays(day, -7), to: addDays(day, -1) }, after: { from: addDays(day, 1), to: addDays(day, 7) } };
}

export interface ImpactRow {
  key: string;
  label: string;
  before: number;
  /** None while the window after the action has not passed. */
  after: number | null;
}

/** The totals of each week (of the action's SKUs, or of all goods when it names none) as rows;
 * `after` is none while that window has not passed. */
export function impactRows(before: Record<string, number>, after: Record<string, number> | null): ImpactRow[] {
  return IMPACT_METRICS.map(({ key, label }) => ({ key, label, before: before[key] ?? 0, after: after && (after[key] ?? 0) }));
}

export function changePercent(before: number, after: number): number {
  if (before === 0) return after > 0 ? 100 : 0;
  return ((after - before) / Math.abs(before)) * 100;
}

const grouped = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 0 });

/** A sum with its unit; "—" where there is no data yet. */
export const impactValue = (key: string, value: number | null): string =>
  value === null ? NO_DATA_YET : `${grouped.format(Math.round(value))}${key.endsWith("_руб") ? " ₽" : ""}`;

const NO_DATA_YET = "—";

export const RISE_COLOUR = "#22c55e";
export const FALL_COLOUR = "#ef4444";

/** "+100.0% ▲" in green, "-12.5% ▼" in red, "0.0%" and "—" (no data yet) in the secondary colour (null). */
export function impactChange(before: number, after: number | null): { text: string; colour: string | null } {
  if (after === null) return { text: NO_DATA_YET, colour: null };
  const percent = changePercent(before, after);
  if (percent > 0) return { text: `+${formatPercent(percent)} ▲`, colour: RISE_COLOUR };
  if (percent < 0) return { text: `${formatPercent(percent)} ▼`, colour: FALL_COLOUR };
  return { text: formatPercent(percent), colour: null };
}

/** "MM-DD" of a date. */
export const monthDay = (date: string): string => date.slice(5, 10);
