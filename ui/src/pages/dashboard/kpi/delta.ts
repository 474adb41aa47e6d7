// The change of a metric against the preceding period and whether that change is good news.
import { formatDecimal, formatPercent } from "../../../shared/format";
import { isPercentMetric } from "../aggregate";
import { metricDirection } from "./catalogues";

export type Sentiment = "good" | "bad" | "neutral";

export interface MetricDelta {
  text: string;
  sentiment: Sentiment;
  /** Which way the value moved; "new" counts as up. */
  trend: "up" | "down" | "flat";
}

const arrowed = (change: number, text: string) => {
  const arrow = change > 0 ? "↑ +" : change < 0 ? "↓ " : "";
  return `${arrow}${text}`;
};

/** The delta of `current` against `previous`: percentage points for shares, a relative change otherwise. */
export function metricDelta(key: string, current: number, previous: number | null | undefined): MetricDelta | null {
  if (previous === null || previous === undefined) return null;
  if (current === 0 && previous === 0) return { text: "—", sentiment: "neutral", trend: "flat" };
  const trend = previous === 0 || current > previous ? "up" : current < previous ? "down" : "flat";
  let text: string;
  if (previous === 0) text = "new";
  else if (isPercentMetric(key)) {
    const points = current - previous;
    text = arrowed(points, `${formatDecimal(points)} п.п.`);
  } else {
    const relative = ((current - previous) / Math.abs(previous)) * 100;
    text = arrowed(relative, formatPercent(relative));
  }
  return { text, sentiment: sentimentOf(metricDirection(key), trend), trend };
}

function sentimentOf(direction: string, trend: MetricDelta["trend"]): Sentiment {
  if (trend === "flat" || direction === "neutral") return "neutral";
  return (direction === "hi") === (trend === "up") ? "good" : "bad";
}
