// The advertising figures of the frame's state, shared by the tab and the daily funnel's ad split:
// the period's buyout rate, the current and previous totals under the filter bar.
import { createMemo } from "solid-js";
import { periodBuyoutRate } from "../aggregate";
import type { DashboardState } from "../state";
import { cabinetOf, computeAdTotals, filterCampaigns } from "./adTotals";

export function createAdFigures(state: DashboardState) {
  const buyoutRate = createMemo(() => periodBuyoutRate(state.periodFunnel()));
  const filtered = (rows: Parameters<typeof filterCampaigns>[0]) => filterCampaigns(rows, state.skuId(), state.campaignId());
  const current = createMemo(() => computeAdTotals(filtered(state.campaignsSelected()), buyoutRate(), cabinetOf(state.periodTotals())));
  const previous = createMemo(() => {
    const rows = filtered(state.campaignsPreceding());
    if (rows.length === 0) return null;
    // Without figures (the data does not reach back) the cabinet totals are 0.
    return computeAdTotals(rows, buyoutRate(), cabinetOf(state.comparison()?.figures?.totals ?? {}));
  });
  return { buyoutRate, current, previous, filtered };
}

export type AdFigures = ReturnType<typeof createAdFigures>;
