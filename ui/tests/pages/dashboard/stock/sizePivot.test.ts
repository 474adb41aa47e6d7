// The stock per size and warehouse, its order of sizes and the shade of a cell.
import { describe, expect, it } from "vitest";
import { cellShade, compareSizes, sizePivot, type StockCell } from "../../../../src/pages/dashboard/stock/sizePivot";

describe("the size pivot", () => {
  const cell = (office_name: string, size_name: string, stock_units: number): StockCell => ({ nm_id: 111, product_name: "Кроссовки", office_name, size_name, stock_units });

  it("sorts numeric sizes first, rows by total, and sums every way", () => {
    expect(["S", "44", "M", "42"].sort(compareSizes)).toEqual(["42", "44", "M", "S"]);
    expect(["10,5", "9", "XL", "1-2"].sort(compareSizes)).toEqual(["1-2", "9", "10,5", "XL"]);
    const pivot = sizePivot([cell("Коледино", "42", 10), cell("Казань", "44", 60), cell("Коледино", "44", 30)], (c) => c.office_name, (c) => c.office_name);
    expect(pivot.rows.map((row) => [row.key, row.total])).toEqual([
      ["Казань", 60],
      ["Коледино", 40],
    ]);
    expect(pivot).toMatchObject({ sizes: ["42", "44"], sizeTotals: { "42": 10, "44": 90 }, grandTotal: 100, largest: 60 });
    expect(cellShade(30, 60)).toBe("rgba(8, 145, 178, 0.230)");
  });
});
