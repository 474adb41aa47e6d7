// The advertising figures of the frame's state, shared by the tab and the daily funnel's ad split:
// the period's buyout rate, the current and previous totals under the filter bar.
import { createMemo } from "solid-js";
import { aggregatePeriodMetrics, currentFunnel, periodBuyoutRate } from "../aggregate";
import type { DashboardState } from "../state";
import { cabinetOf, computeAdTotals, filterCampaigns } from "./adTotals";

export function createAdFigures(state: DashboardState) {
  const buyoutRate = createMemo(() => periodBuyoutRate(currentFunnel(state.periodFunnelRows(), state.periodTotals(), state.skuId())));
  const filtered = (rows: Parameters<typeof filterCampaigns>[0]) => filterCampaigns(rows, state.skuId(), state.campaignId());
  const current = createMemo(() => computeAdTotals(filtered(state.campaignRowsSelected()), buyoutRate(), cabinetOf(state.periodTotals())));
  const previous = createMemo(() => {
    const rows = filtered(state.campaignRowsPreceding());
    if (rows.length === 0) return null;
    const prevMetrics = state.comparison()?.prev_metrics;
    return computeAdTotals(rows, buyoutRate(), cabinetOf(prevMetrics ? aggregatePeriodMetrics(prevMetrics) : {}));
  });
  return { buyoutRate, current, previous, filtered };
}

export type AdFigures = ReturnType<typeof createAdFigures>;
