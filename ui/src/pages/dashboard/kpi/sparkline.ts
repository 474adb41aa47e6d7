// The geometry and tooltip of a KPI card's sparkline: a 240 × 36 box with 1.5 of padding.
import { formatCount, formatPercent } from "../../../shared/format";

export const SPARK_WIDTH = 240;
export const SPARK_HEIGHT = 36;
const PAD = 1.5;
const BASELINE = 31;
const RISE = 26;

export interface SparkGeometry {
  points: { x: number; y: number }[];
  step: number;
  line: string;
  area: string;
}

export function sparkGeometry(values: number[]): SparkGeometry {
  const min = Math.min(...values);
  const range = Math.max(...values) - min || 1;
  const step = (SPARK_WIDTH - 2 * PAD) / Math.max(1, values.length - 1);
  const points = values.map((value, index) => ({ x: PAD + index * step, y: BASELINE - ((value - min) / range) * RISE }));
  const line = points.map((point, index) => `${index ? "L" : "M"}${point.x} ${point.y}`).join(" ");
  const area = `${line} L${points[points.length - 1].x} ${SPARK_HEIGHT} L${points[0].x} ${SPARK_HEIGHT} Z`;
  return { points, step, line, area };
}

/** The point under a pointer at `x` within the box. */
export const nearestIndex = (x: number, step: number, count: number): number =>
  Math.min(count - 1, Math.max(0, Math.round((x - PAD) / step)));

/** "2025-03-05" as "05.03". */
export const sparkDate = (date: string): string => `${date.slice(8, 10)}.${date.slice(5, 7)}`;

export const sparkValue = (value: number, unit: string): string =>
  unit === "%" ? formatPercent(value) : `${formatCount(value)}${unit ? ` ${unit}` : ""}`;
