// The advertising figures of the native side's sums: the totals of a set of campaigns and products
// that the KPI panel, the diagnostics and the daily funnel's ad split use, and the per-date series of
// the chart and sparklines. Every ratio is 0 on a zero divisor.
import type { CampaignDays, CampaignGroup, DaySeries } from "../types";

export interface AdSums {
  views: number;
  clicks: number;
  orders: number;
  atbs: number;
  spend: number;
  revenue: number;
}

export interface CabinetFigures {
  orderRevenue: number;
  orderCount: number;
  salesRevenue: number;
}

export interface AdTotals extends AdSums {
  ctr: number;
  cpc: number;
  cr: number;
  roas: number;
  ad_profit: number;
  cpo: number;
  buyout_rate: number;
  theoretical_buyouts: number;
  cps: number;
  cpl: number;
  rpm: number;
  c1000: number;
  o1000: number;
  drr: number;
  acos: number;
  cpm: number;
  tacoo: number;
  tacos: number;
  blended_cpo: number;
}

export const ratio = (part: number, whole: number): number => (whole === 0 ? 0 : part / whole);

export function sumCampaigns(rows: CampaignGroup[]): AdSums {
  const sums: AdSums = { views: 0, clicks: 0, orders: 0, atbs: 0, spend: 0, revenue: 0 };
  for (const row of rows) {
    sums.views += row.views ?? 0;
    sums.clicks += row.clicks ?? 0;
    sums.orders += row.orders ?? 0;
    sums.atbs += row.atbs ?? 0;
    sums.spend += row.sum ?? 0;
    sums.revenue += row.sum_price ?? 0;
  }
  return sums;
}

/** The ratios of the sums that need nothing from the cabinet; `buyoutRate` in percent. */
export function adRatios(sums: AdSums, buyoutRate: number) {
  const theoretical = (sums.orders * buyoutRate) / 100;
  return {
    ctr: ratio(sums.clicks, sums.views) * 100,
    cpc: ratio(sums.spend, sums.clicks),
    cr: ratio(sums.orders, sums.clicks) * 100,
    roas: ratio(sums.revenue, sums.spend),
    ad_profit: sums.revenue - sums.spend,
    cpo: ratio(sums.spend, sums.orders),
    buyout_rate: buyoutRate,
    theoretical_buyouts: theoretical,
    cps: ratio(sums.spend, theoretical),
    cpl: ratio(sums.spend, sums.atbs),
    rpm: ratio(sums.revenue, sums.views) * 1000,
    c1000: ratio(sums.atbs, sums.views) * 1000,
    o1000: ratio(sums.orders, sums.views) * 1000,
    drr: ratio(sums.spend, sums.revenue) * 100,
    acos: ratio(sums.spend, sums.revenue) * 100,
    cpm: ratio(sums.spend, sums.views) * 1000,
  };
}

export function computeAdTotals(rows: CampaignGroup[], buyoutRate: number, cabinet: CabinetFigures): AdTotals {
  return totalsOfSums(sumCampaigns(rows), buyoutRate, cabinet);
}

function totalsOfSums(sums: AdSums, buyoutRate: number, cabinet: CabinetFigures): AdTotals {
  return {
    ...sums,
    ...adRatios(sums, buyoutRate),
    tacoo: ratio(sums.spend, cabinet.orderRevenue) * 100,
    tacos: ratio(sums.spend, cabinet.salesRevenue) * 100,
    blended_cpo: ratio(sums.spend, cabinet.orderCount),
  };
}

/** The three cabinet figures of a set of period totals. */
export const cabinetOf = (totals: Record<string, number>): CabinetFigures => ({
  orderRevenue: totals["заказы_руб"] ?? 0,
  orderCount: totals["заказы_шт"] ?? 0,
  salesRevenue: totals["выкупы_руб"] ?? 0,
});

/** The three cabinet figures of each date of a day series (0 on a date it lacks). */
export function cabinetByDate(days: DaySeries): (date: string) => CabinetFigures {
  const places = new Map(days.dates.map((date, index) => [date, index]));
  const at = (metric: string, place: number | undefined) => (place === undefined ? 0 : (days.sums[metric]?.[place] ?? 0));
  return (date) => {
    const place = places.get(date);
    return { orderRevenue: at("заказы_руб", place), orderCount: at("заказы_шт", place), salesRevenue: at("выкупы_руб", place) };
  };
}

/** Campaigns and products under the SKU filter and, when given, a campaign. */
export function filterCampaigns(rows: CampaignGroup[], skuId: number | null, campaignId: number | null): CampaignGroup[] {
  return rows.filter((row) => (skuId === null || row.nm_id === skuId) && (campaignId === null || row.advert_id === campaignId));
}

/** The campaigns among the groups, ascending. */
export const campaignIdsOf = (groups: CampaignGroup[]): number[] => [...new Set(groups.map((group) => group.advert_id))].sort((a, b) => a - b);

export interface AdSeries {
  dates: string[];
  series: Record<string, number[]>;
}

/** Per date of the advertising days: every advertising figure, the cabinet ones from that date of the metrics' days. */
export function buildAdSeries(days: CampaignDays, metricDays: DaySeries, buyoutRate: number): AdSeries {
  const cabinetOn = cabinetByDate(metricDays);
  const series: Record<string, number[]> = {};
  const push = (key: string, value: number) => (series[key] ??= []).push(value);
  days.dates.forEach((date, at) => {
    const cabinet = cabinetOn(date);
    const sums: AdSums = {
      views: days.views[at],
      clicks: days.clicks[at],
      orders: days.orders[at],
      atbs: days.atbs[at],
      spend: days.sum[at],
      revenue: days.sum_price[at],
    };
    const totals = totalsOfSums(sums, buyoutRate, cabinet);
    for (const key of SERIES_KEYS) push(key, totals[key]);
    push("ad_share", ratio(totals.orders, cabinet.orderCount) * 100);
  });
  if (days.dates.length === 0) for (const key of [...SERIES_KEYS, "ad_share"]) series[key] = [];
  return { dates: days.dates, series };
}

const SERIES_KEYS = [
  "spend",
  "revenue",
  "orders",
  "views",
  "clicks",
  "ctr",
  "cpc",
  "cr",
  "cpo",
  "cps",
  "cpl",
  "rpm",
  "c1000",
  "o1000",
  "drr",
  "cpm",
  "roas",
  "ad_profit",
  "acos",
  "tacoo",
  "tacos",
  "blended_cpo",
] as const satisfies readonly (keyof AdTotals)[];
