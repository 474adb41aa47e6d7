// A campaign row with every figure 0 unless given, the worked example of the advertising figures
// and the cabinet's own figures beside it.
import type { CampaignRow } from "../../../oracle/rows";

export const campaign = (fields: Partial<CampaignRow> = {}): CampaignRow => ({
  date: "2025-03-01",
  advert_id: 1,
  nm_id: 111,
  nm_name: "Товар",
  views: 0,
  clicks: 0,
  orders: 0,
  sum: 0,
  sum_price: 0,
  atbs: 0,
  ...fields,
});
export const worked = campaign({ views: 10_000, clicks: 200, orders: 20, atbs: 50, sum: 2_000, sum_price: 8_000 });

export const cabinet = { orderRevenue: 40_000, orderCount: 100, salesRevenue: 30_000 };
