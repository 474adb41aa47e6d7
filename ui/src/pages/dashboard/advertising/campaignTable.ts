// The campaign table: one row per campaign and product with its sums and ratios, sorted by a
// column (spend, largest first, at start); a second click on a header reverses its order.
import { formatCount, formatDecimal, formatPercent, MISSING } from "../../../shared/format";
import { adRatios, sumCampaigns, type AdSums } from "./adTotals";
import type { CampaignRow } from "../types";
import type { TableSort } from "../tableSort";

export interface CampaignTableRow extends AdSums {
  key: string;
  advert_id: number;
  nm_id: number;
  product: string;
  ctr: number;
  cpo: number;
  cps: number;
  cpl: number;
  drr: number;
  roas: number;
  buyout_rate: number;
}

export function campaignTableRows(rows: CampaignRow[], buyoutRate: number): CampaignTableRow[] {
  const groups = new Map<string, CampaignRow[]>();
  for (const row of rows) {
    const key = `${row.advert_id}:${row.nm_id}`;
    groups.set(key, [...(groups.get(key) ?? []), row]);
  }
  return [...groups.entries()].map(([key, group]) => {
    const sums = sumCampaigns(group);
    const figures = adRatios(sums, buyoutRate);
    const named = group.find((row) => row.nm_name);
    return {
      key,
      advert_id: group[0].advert_id,
      nm_id: group[0].nm_id,
      product: named?.nm_name ?? String(group[0].nm_id),
      ...sums,
      ctr: figures.ctr,
      cpo: figures.cpo,
      cps: figures.cps,
      cpl: figures.cpl,
      drr: figures.drr,
      roas: figures.roas,
      buyout_rate: buyoutRate,
    };
  });
}

const roubles = (value: number) => `${formatCount(value)} ₽`;
const orMissing = (value: number) => (value === 0 ? MISSING : `${formatDecimal(value, 0)} ₽`);

export type SortKey = keyof CampaignTableRow;
export const DEFAULT_CAMPAIGN_SORT: TableSort<SortKey> = { key: "spend", descending: true };

export const CAMPAIGN_COLUMNS: { key: SortKey; header: string; text: (row: CampaignTableRow) => string }[] = [
  { key: "advert_id", header: "Кампания", text: (row) => String(row.advert_id) },
  { key: "product", header: "Товар", text: (row) => row.product },
  { key: "spend", header: "Расход, ₽", text: (row) => roubles(row.spend) },
  { key: "views", header: "Показы", text: (row) => formatCount(row.views) },
  { key: "clicks", header: "Клики", text: (row) => formatCount(row.clicks) },
  { key: "ctr", header: "CTR, %", text: (row) => formatDecimal(row.ctr) },
  { key: "atbs", header: "Корзины", text: (row) => formatCount(row.atbs) },
  { key: "orders", header: "Заказы", text: (row) => formatCount(row.orders) },
  { key: "cpo", header: "Стоим. заказа", text: (row) => orMissing(row.cpo) },
  { key: "cps", header: "Стоим. выкупа", text: (row) => orMissing(row.cps) },
  { key: "drr", header: "ДРР, %", text: (row) => formatDecimal(row.drr) },
  { key: "roas", header: "Окупаемость", text: (row) => formatDecimal(row.roas, 1) },
  { key: "revenue", header: "Выручка, ₽", text: (row) => roubles(row.revenue) },
  { key: "buyout_rate", header: "% выкупа", text: (row) => (row.buyout_rate === 0 ? MISSING : formatPercent(row.buyout_rate, 0)) },
];
