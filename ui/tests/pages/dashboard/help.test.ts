// The help texts of the dashboard's metrics, by key.
import { describe, expect, it } from "vitest";
import { buildHelpMap } from "../../../src/pages/dashboard/help";

describe("the help map", () => {
  it("completes the database's entries with the built-in ones, the database winning", () => {
    const mine = { metric: "roi", title: "Мой ROI", description: "", formula: "", interpretation: "" };
    const map = buildHelpMap([mine, { ...mine, metric: "выкупы_руб", title: "Выручка" }]);
    expect(map.roi.title).toBe("Мой ROI");
    expect(map.cpo.title).toBe("CPO (стоимость заказа)");
    expect(map["выкупы_руб"].title).toBe("Выручка");
    expect(Object.keys(buildHelpMap([]))).toHaveLength(25);
  });
});
