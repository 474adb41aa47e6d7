// What a KPI panel is given for each id: the card of a featured metric and the row of the pool.
// The tabs build them from their figures; the panel only draws them.
import { formatCount, formatDecimal } from "../../../shared/format";
import type { HelpEntry } from "../types";
import type { MetricUnit } from "./catalogues";
import type { MetricDelta, Sentiment } from "./delta";

export type ValueTone = "positive" | "negative" | null;

export interface DualPart {
  valueText: string;
  unit: MetricUnit;
  delta: MetricDelta | null;
}

export interface SparklineModel {
  points: number[];
  dates: string[];
  sentiment: Sentiment;
  unit: MetricUnit;
}

export interface KpiCardModel {
  title: string;
  valueText: string;
  unit: MetricUnit;
  tone: ValueTone;
  delta: MetricDelta | null;
  charted: boolean;
  help: HelpEntry | null;
  /** The second slot of a two-figure card; "missing" draws "—". */
  dual?: DualPart | "missing";
  sparkline?: SparklineModel;
}

export interface PoolRowModel {
  title: string;
  valueText: string;
  unit: MetricUnit;
  secondary?: { valueText: string; unit: MetricUnit };
  delta: MetricDelta | null;
}

/** The number of a card or row: "%" with one decimal, any other unit a whole number with Russian grouping. */
export const kpiValueText = (value: number, unit: MetricUnit): string => (unit === "%" ? formatDecimal(value) : formatCount(value));

/** The unit as written after the number: "%" directly, any other after a space. */
export const unitSuffix = (unit: MetricUnit): string => (unit === "%" ? "%" : unit ? ` ${unit}` : "");

export const toneOf = (colored: boolean, value: number): ValueTone => (colored ? (value >= 0 ? "positive" : "negative") : null);

/** The sparkline when it has at least two points and one of them is not zero; the last 42. */
export function sparklineOf(
  points: number[],
  dates: string[],
  sentiment: Sentiment,
  unit: MetricUnit,
  keep = 42,
): SparklineModel | undefined {
  if (points.length < 2 || points.every((point) => point === 0)) return undefined;
  return { points: points.slice(-keep), dates: dates.slice(-keep), sentiment, unit };
}
