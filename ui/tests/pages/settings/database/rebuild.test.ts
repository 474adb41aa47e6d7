// The rebuild's order of tables and its progress.
import { describe, expect, it } from "vitest";
import { inTableOrder, progressPercent } from "../../../../src/pages/settings/database/rebuild";

describe("rebuild", () => {
  it.each([
    [5, 10, 50],
    [0, 0, 0],
    [1, 3, 33],
    [2, 3, 67],
  ])("%i of %i blobs is %i%%", (done, total, percent) =>
    expect(progressPercent({ current_class: "orders_geo", class_done_blobs: done, class_total_blobs: total })).toBe(percent));

  it("sends the chosen classes in the table's order", () =>
    expect(inTableOrder(new Set(["supplies", "financial_reports", "analytics"]))).toEqual(["financial_reports", "analytics", "supplies"]));
});
