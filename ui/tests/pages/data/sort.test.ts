// The data page's sorting: the keys a header click sets, their marks, and the order of the rows.
import { describe, expect, it } from "vitest";
import { clickHeader, sortedOrder, sortMark } from "../../../src/pages/data/sort";
import { tableOf } from "../../../src/pages/data/tables";

describe("paging and sorting rules", () => {
  it("flips the only key, replaces it on a plain click and appends on Shift", () => {
    const byValue = clickHeader([{ column: "date", direction: "desc" }], "value", false);
    expect(byValue).toEqual([{ column: "value", direction: "asc" }]);
    expect(clickHeader(byValue, "value", false)).toEqual([{ column: "value", direction: "desc" }]);
    const both = clickHeader(byValue, "date", true);
    expect([sortMark(both, "value"), sortMark(both, "date")]).toEqual([" ▲1", " ▲2"]);
    expect(clickHeader(both, "date", true)[1].direction).toBe("desc");
    expect(clickHeader(both, "date", false)).toEqual([{ column: "date", direction: "asc" }]);
  });

  it("compares numbers as numbers, texts in Russian order, and a missing office count as 0", () => {
    const rows = [{ value: 10, unit: "ё" }, { value: 9, unit: "е" }, { value: "x", unit: "ж" }];
    const table = tableOf("normalized_metrics");
    expect([...sortedOrder(table, rows, [{ column: "value", direction: "asc" }])]).toEqual([1, 0, 2]);
    expect([...sortedOrder(table, rows, [{ column: "unit", direction: "asc" }])]).toEqual([1, 0, 2]);
    const offices = [{ stock_count_office: 3 }, {}, { stock_count_office: -1 }];
    expect([...sortedOrder(tableOf("stocks_sizes_offices"), offices, [{ column: "stock_count_office", direction: "asc" }])]).toEqual([2, 1, 0]);
  });
});
