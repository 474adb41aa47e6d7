// The advertising part of each sales-funnel step: the campaigns' clicks are the ad views, their
// cart additions and orders when present, else the step scaled by the ad share of views.
import { formatPercent } from "../../../shared/format";
import type { FunnelTotals } from "../aggregate";
import type { CampaignGroup } from "../types";

export interface AdFunnelTotals {
  clicks: number;
  atbs: number;
  orders: number;
}

export interface FunnelSteps {
  views: number;
  cart: number;
  orders: number;
  buyouts: number;
}

/** Campaign clicks, cart additions and orders of the rows under the SKU and campaign filters. */
export function adFunnelTotals(rows: CampaignGroup[], skuId: number | null, campaignId: number | null): AdFunnelTotals {
  const totals = { clicks: 0, atbs: 0, orders: 0 };
  for (const row of rows) {
    if ((skuId !== null && row.nm_id !== skuId) || (campaignId !== null && row.advert_id !== campaignId)) continue;
    totals.clicks += row.clicks ?? 0;
    totals.atbs += row.atbs ?? 0;
    totals.orders += row.orders ?? 0;
  }
  return totals;
}

/** The ad part of each step of `funnel`. */
export function adSplit(funnel: FunnelTotals, ad: AdFunnelTotals): FunnelSteps {
  const share = funnel.views === 0 ? 0 : ad.clicks / funnel.views;
  const orders = ad.orders > 0 ? ad.orders : Math.round(funnel.orders * share);
  return {
    views: ad.clicks,
    cart: ad.atbs > 0 ? ad.atbs : Math.round(funnel.cart * share),
    orders,
    buyouts: Math.round(funnel.buyouts * (funnel.orders > 0 ? orders / funnel.orders : share)),
  };
}

/** The organic part of a step: what the ads did not bring. */
export const organicPart = (value: number, adPart: number): number => Math.max(0, value - adPart);

export interface FunnelDelta {
  text: string;
  rising: boolean;
}

/** The change against the previous figure: none when both are 0, "new" from 0, else the relative change. */
export function funnelDelta(current: number, previous: number | null | undefined): FunnelDelta | null {
  if (previous === null || previous === undefined) return null;
  if (current === 0 && previous === 0) return null;
  if (previous === 0) return { text: "new", rising: true };
  const change = ((current - previous) / Math.abs(previous)) * 100;
  return { text: `${change >= 0 ? "↑ +" : "↓ "}${formatPercent(change)}`, rising: change >= 0 };
}
