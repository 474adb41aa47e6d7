// The oracle of the data page's native pages: how the page sorted the rows it loaded.
import { describe, expect, it } from "vitest";
import { tableOf } from "../../src/pages/data/tables";
import { sortedOrder } from "./dataPage";

describe("the page's former sort", () => {
  it("compares numbers as numbers, texts in Russian order, and a missing office count as 0", () => {
    const rows = [{ value: 10, unit: "ё" }, { value: 9, unit: "е" }, { value: "x", unit: "ж" }];
    const table = tableOf("normalized_metrics");
    expect([...sortedOrder(table, rows, [{ column: "value", direction: "asc" }])]).toEqual([1, 0, 2]);
    expect([...sortedOrder(table, rows, [{ column: "unit", direction: "asc" }])]).toEqual([1, 0, 2]);
    const offices = [{ stock_count_office: 3 }, {}, { stock_count_office: -1 }];
    expect([...sortedOrder(tableOf("stocks_sizes_offices"), offices, [{ column: "stock_count_office", direction: "asc" }])]).toEqual([2, 1, 0]);
  });
});
