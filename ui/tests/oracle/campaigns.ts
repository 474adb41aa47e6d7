// The advertising tab's sums of the campaign rows of `get_campaign_stats`, as it made them before the
// native side summed them: the groups per campaign and product (the campaign table's grouping, its
// name that of the first row that has one) and the per-date sums of the rows under the filters.
import type { CampaignRow } from "./rows";

const blank = (advert_id: number, nm_id: number) => ({ advert_id, nm_id, nm_name: "", views: 0, clicks: 0, orders: 0, sum: 0, sum_price: 0, atbs: 0 });
const FIGURES = ["views", "clicks", "orders", "sum", "sum_price", "atbs"] as const;

/** The rows in the order `get_campaign_stats` lists them: by date, campaign and product. */
const listed = (rows: CampaignRow[]) =>
  [...rows].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : a.advert_id - b.advert_id || a.nm_id - b.nm_id));

/** The sums of each campaign and product, ordered by campaign and product. */
export function campaignGroups(rows: CampaignRow[]) {
  const groups = new Map<string, ReturnType<typeof blank>>();
  for (const row of listed(rows)) {
    const key = `${row.advert_id}:${row.nm_id}`;
    const group = groups.get(key) ?? blank(row.advert_id, row.nm_id);
    if (!group.nm_name && row.nm_name) group.nm_name = row.nm_name;
    for (const figure of FIGURES) group[figure] += row[figure] ?? 0;
    groups.set(key, group);
  }
  return [...groups.values()].sort((a, b) => a.advert_id - b.advert_id || a.nm_id - b.nm_id);
}

/** The sums of each date of the rows under the SKU and campaign filters. */
export function campaignDays(rows: CampaignRow[], skuId: number | null, advertId: number | null) {
  const days = { dates: [] as string[], views: [] as number[], clicks: [] as number[], orders: [] as number[], atbs: [] as number[], sum: [] as number[], sum_price: [] as number[] };
  for (const row of listed(rows)) {
    if ((skuId !== null && row.nm_id !== skuId) || (advertId !== null && row.advert_id !== advertId)) continue;
    if (days.dates.at(-1) !== row.date) {
      days.dates.push(row.date);
      for (const figure of FIGURES) days[figure].push(0);
    }
    for (const figure of FIGURES) days[figure][days[figure].length - 1] += row[figure] ?? 0;
  }
  return days;
}
