// The ABC/XYZ classes of the products, their counts, the matrix names and the Pareto chart.
import { describe, expect, it } from "vitest";
import { abcXyzItems, categoryCounts, matrixNames, paretoOption } from "../../../../src/pages/dashboard/daily/abcXyz";
import { abcAnswer } from "../../../oracle/answers";
import { metricRow } from "./rows";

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
    const items = abcXyzItems(abcAnswer(rows), "profit", "orders");
    expect(items.map((item) => [item.nm_id, item.share, item.cumulative, item.category, item.cv, item.combined])).toEqual([
      [1, 80, 80, "A", 0, "AX"],
      [2, 15, 95, "B", 20, "BY"],
      [3, 5, 100, "C", 100, "CZ"],
      [4, 0, 100, "C", 100, "CZ"],
    ]);
    expect(categoryCounts(items)).toEqual({ A: 1, B: 1, C: 2 });
  });

  it("draws the Pareto bars of profit with the name as text in the tooltip", () => {
    const items = abcXyzItems(abcAnswer([...rows, row("D1", 5, "чистая_прибыль_руб", 1, "<img src=x onerror=alert(1)>")]), "profit", "orders");
    const { option, height } = paretoOption(items, "profit", "orders");
    expect(option.yAxis.data).toEqual(["1", "2", "3", "5", "4"]);
    expect(height).toBe(250);
    const tooltip = option.tooltip.formatter({ dataIndex: 3 });
    expect(tooltip).toContain("<b>&lt;img src=x onerror=alert(1)&gt;</b>");
    expect(tooltip).toContain("Стабильность заказов: 100,0%");
  });

  it("makes every product Z over a single day", () => {
    const items = abcXyzItems(abcAnswer(rows.filter((item) => item.date === "D1")), "profit", "orders");
    expect(items.every((item) => item.cv === 100 && item.xyz === "Z")).toBe(true);
  });

  it("shows a cell's first three names cut to 22 characters", () => {
    const long = { name: "Очень длинное название товара", nm_id: 9 } as Parameters<typeof matrixNames>[0][number];
    const names = matrixNames([long, long, long, long]);
    expect(names.shown[0]).toEqual({ text: "Очень длинное название…", title: "Очень длинное название товара (9)" });
    expect(names.more).toBe(1);
  });
});
