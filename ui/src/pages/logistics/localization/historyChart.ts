// The index history chart as geometry: a 640 × 190 drawing of ИЛ and ИРП over the snapshots,
// oldest first, with the baseline at 1 and date labels under the first, middle and last point.
import type { HistoryRow } from "../types";
import { formatDecimal } from "../../../shared/format";

export const VIEW = { width: 640, height: 190, top: 16, right: 16, bottom: 30, left: 40 };
const PLOT_W = VIEW.width - VIEW.left - VIEW.right;
const PLOT_H = VIEW.height - VIEW.top - VIEW.bottom;
export const MIN_DAYS_FOR_TREND = 14;

export interface Point {
  x: number;
  y: number;
}

export interface HistoryChart {
  min: number;
  max: number;
  baselineY: number;
  axisLabels: { text: string; y: number }[];
  il: Point[];
  irp: Point[];
  dateLabels: { text: string; x: number }[];
}

export const distinctDays = (rows: HistoryRow[]): number => new Set(rows.map((row) => row.computed_for_date.slice(0, 10))).size;

function dayMonth(text: string): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(text);
  return match ? `${match[3]}.${match[2]}` : text;
}

export function historyChart(history: HistoryRow[]): HistoryChart {
  const points = [...history].reverse();
  const n = points.length;
  const values = [1, ...points.flatMap((row) => [row.localization_index, row.distribution_index])];
  const min = Math.max(0, Math.min(...values) - 0.15);
  const max = Math.max(...values) + 0.15;
  const range = max - min || 1;
  const x = (i: number) => (n === 1 ? VIEW.left + PLOT_W / 2 : VIEW.left + (i / (n - 1)) * PLOT_W);
  const y = (v: number) => VIEW.top + PLOT_H - ((v - min) / range) * PLOT_H;
  const labelled = [...new Set([0, Math.floor(n / 2), n - 1])].filter((i) => i >= 0 && i < n);
  return {
    min,
    max,
    baselineY: y(1),
    axisLabels: [
      { text: "1.0", y: y(1) + 3 },
      { text: formatDecimal(max, 1), y: y(max) + 3 },
      { text: formatDecimal(min, 1), y: y(min) + 3 },
    ],
    il: points.map((row, i) => ({ x: x(i), y: y(row.localization_index) })),
    irp: points.map((row, i) => ({ x: x(i), y: y(row.distribution_index) })),
    dateLabels: labelled.map((i) => ({ text: dayMonth(points[i].computed_for_date), x: x(i) })),
  };
}
