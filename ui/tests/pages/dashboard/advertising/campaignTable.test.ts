// The campaign table: rows per campaign and product, and the dashes of missing figures.
import { describe, expect, it } from "vitest";
import { CAMPAIGN_COLUMNS, campaignTableRows } from "../../../../src/pages/dashboard/advertising/campaignTable";
import { campaignGroups } from "../../../oracle/campaigns";
import { campaign } from "./fixtures";

describe("the campaign table and chart", () => {
  it("has a row per campaign and product, named by the product or its number, and writes missing costs and buyout rate as —", () => {
    const rows = campaignTableRows(campaignGroups([campaign({ views: 10 }), campaign({ views: 5 }), campaign({ nm_id: 222, nm_name: "" })]), 0);
    expect(rows.map((row) => [row.key, row.views, row.product])).toEqual([
      ["1:111", 15, "Товар"],
      ["1:222", 0, "222"],
    ]);
    const text = (header: string) => CAMPAIGN_COLUMNS.find((column) => column.header === header)!.text(rows[0]);
    expect([text("Стоим. заказа"), text("Стоим. выкупа"), text("% выкупа")]).toEqual(["—", "—", "—"]);
  });
});
