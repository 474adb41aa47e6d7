// The speed report's figures: the median, the sorting, the progress and the completion line.
import { describe, expect, it } from "vitest";
import { completedMessage, medianTime1Text, progressPercent, sortWarehouses, type WarehouseRow } from "../../../../src/pages/logistics/speed/speed";

describe("speed report", () => {
  const warehouse = (office_name: string, federal_district: string | null, avg_time1_days = 1): WarehouseRow => ({
    wh_id: 1,
    office_name,
    display_name: null,
    federal_district,
    is_unknown: false,
    avg_time1_days,
    avg_time2_hours: 30,
    top_choice_rate: 0.5,
    top_choice_count: 1,
    total_qty: 10,
    recommended_priority: 5,
  });
  it("takes the mean of the middle values as the median", () =>
    expect(medianTime1Text([1, 3, 2, 1].map((days) => warehouse("x", null, days)))).toBe("1,5 д"));
  it("sorts names by Russian collation and puts a missing district last", () => {
    const rows = [warehouse("ёлка", null), warehouse("Жуковский", "ЦФО"), warehouse("Екатеринбург", "УФО")];
    expect(sortWarehouses(rows, "office", "asc").map((row) => row.office_name)).toEqual(["Екатеринбург", "ёлка", "Жуковский"]);
    expect(sortWarehouses(rows, "fo", "asc").map((row) => row.federal_district)).toEqual(["УФО", "ЦФО", null]);
  });
  it.each([
    [progressPercent({ current_step: 207, total_steps: 828, message: "", requests_failed: 0 }), 25],
    [progressPercent({ current_step: 5, total_steps: 0, message: "", requests_failed: 0 }), 0],
  ])("progress %s%%", (actual, expected) => expect(actual).toBe(expected));
  it.each([
    ["completed", "✓ Refresh завершён: 500 snapshots сохранено за 312,0с"],
    ["cancelled", "⚠️ Refresh отменён"],
    ["boom", "❌ Refresh failed"],
  ])("completion %s", (status, text) => expect(completedMessage({ status, snapshots_inserted: 500, duration_ms: 312000 })).toBe(text));
});
