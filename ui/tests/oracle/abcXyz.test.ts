// The ABC/XYZ classes of the products as the page computed them from the rows.
import { describe, expect, it } from "vitest";
import { categoryCounts } from "../../src/pages/dashboard/daily/abcXyz";
import { abcXyzItems } from "./abcXyz";
import { metricRow } from "../pages/dashboard/daily/rows";

const row = metricRow;

describe("ABC/XYZ", () => {
  const rows = [
    row("D1", 1, "чистая_прибыль_руб", 800),
    row("D1", 1, "заказы_шт", 10),
    row("D2", 1, "заказы_шт", 10),
    row("D1", 2, "чистая_прибыль_руб", 150),
    row("D1", 2, "заказы_шт", 12),
    row("D2", 2, "заказы_шт", 8),
    row("D1", 3, "чистая_прибыль_руб", 50),
    row("D1", 3, "заказы_шт", 4),
    row("D2", 4, "чистая_прибыль_руб", -20),
    row("D1", 0, "чистая_прибыль_руб", 99999),
  ];

  it("classes by share of profit and by the variation of daily orders", () => {
    const items = abcXyzItems(rows, "profit", "orders");
    expect(items.map((item) => [item.nm_id, item.share, item.cumulative, item.category, item.cv, item.combined])).toEqual([
      [1, 80, 80, "A", 0, "AX"],
      [2, 15, 95, "B", 20, "BY"],
      [3, 5, 100, "C", 100, "CZ"],
      [4, 0, 100, "C", 100, "CZ"],
    ]);
    expect(categoryCounts(items)).toEqual({ A: 1, B: 1, C: 2 });
  });

  it("makes every product Z over a single day", () => {
    const items = abcXyzItems(rows.filter((item) => item.date === "D1"), "profit", "orders");
    expect(items.every((item) => item.cv === 100 && item.xyz === "Z")).toBe(true);
  });
});
