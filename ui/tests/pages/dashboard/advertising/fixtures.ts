// A campaign row with every figure 0 unless given.
import type { CampaignRow } from "../../../../src/pages/dashboard/types";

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
