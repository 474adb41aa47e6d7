// The period value and the previous value of any key, as the KPI cards compute them, for the
// waterfall and the leak detector.
import { createMemo } from "solid-js";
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
      figures: state.periodFigures(),
      comparison: state.comparison(),
      stocksYesterday: state.stocksYesterday(),
      stockDayBefore: state.stockDayBefore(),
      skuId: state.skuId(),
      // Only the figures are read here: no sparklines, help or chart marks.
      sparklineSeries: { dates: [], series: {} },
      helpMap: {},
      helpMode: false,
      isCharted: () => false,
    };
    return {
      value: (key) => dailyValue(key, inputs),
      previous: (key) => dailyPrevious(key, inputs),
    };
  });
}
