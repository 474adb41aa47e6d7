// A KPI card's change against the previous period.
import { formatPercent } from "../../../shared/format";

export interface KpiDelta {
  text: string;
  good: boolean;
}

/** None when there is no previous value or it is below 0.01 in magnitude. */
export function kpiDelta(value: number, previous: number | null | undefined, inverted = false): KpiDelta | null {
  if (previous == null || !Number.isFinite(previous) || Math.abs(previous) < 0.01) return null;
  const delta = ((value - previous) / Math.abs(previous)) * 100;
  const rising = delta >= 0;
  return {
    text: rising ? `▲ +${formatPercent(delta)}` : `▼ ${formatPercent(delta)}`,
    good: inverted ? !rising : rising,
  };
}
