// The period value and the previous value of any key, as the KPI cards compute them, for the
// waterfall and the leak detector.
import { createMemo } from "solid-js";
import { aggregatePeriodMetrics } from "../aggregate";
import { dailyPrevious, dailyValue, type DailyKpiInputs } from "../kpi/dailyCards";
import type { DashboardState } from "../state";

export interface PeriodValues {
  value: (key: string) => number;
  /** Null without a usable comparison. */
  previous: (key: string) => number | null;
}

export function createPeriodValues(state: DashboardState): () => PeriodValues {
  return createMemo(() => {
    const inputs: DailyKpiInputs = {
      totals: state.periodTotals(),
      comparison: state.comparison(),
      stocksYesterday: state.stocksYesterday(),
      stocksDayBefore: state.stocksDayBefore(),
      skuId: state.skuId(),
      // Only the figures are read here: no sparklines, help or chart marks.
      sparklineSeries: { dates: [], series: {} },
      helpMap: {},
      helpMode: false,
      isCharted: () => false,
    };
    const prevMetrics = inputs.comparison?.prev_metrics;
    const previousTotals = prevMetrics ? aggregatePeriodMetrics(prevMetrics) : null;
    return {
      value: (key) => dailyValue(key, inputs),
      previous: (key) => dailyPrevious(key, inputs, previousTotals),
    };
  });
}
