// The heat map's cells, colours, height and click box.
import { describe, expect, it } from "vitest";
import { heatBox, heatCells, heatColours, heatData, heatHeight, sameSpot } from "../../../../src/pages/dashboard/daily/heatMap";
import { heatMapAnswer, heatRangeAnswer, heatRowsAnswer } from "../../../oracle/answers";
import type { MetricRow } from "../../../oracle/rows";
import { metricRow } from "./rows";

const row = metricRow;

/** The map of the rows as read in one page. */
const mapOf = (rows: MetricRow[], metric: string) => {
  const map = heatMapAnswer(rows, metric);
  return heatData(map, map.cells, heatRangeAnswer(rows, metric));
};
/** Every product's value of the map on `date`, as the click reads them. */
const dayOf = (rows: MetricRow[], metric: string, date: string) =>
  heatRowsAnswer(
    rows.filter((row) => row.date === date),
    metric,
    heatMapAnswer(rows, metric).products,
  ).cells.map((cells) => cells[0] ?? 0);

describe("heat map", () => {
  const three = [row("2025-03-01", 1, "заказы_шт", 10), row("2025-03-02", 1, "заказы_шт", 20), row("2025-03-03", 1, "заказы_шт", 30)];
  const flat = [row("2025-03-01", 2, "заказы_шт", 4), row("2025-03-02", 2, "заказы_шт", 4), row("2025-03-03", 2, "заказы_шт", 4)];

  it.each([
    ["row mode scales each product", [...three, ...flat], "row", [[0, 0.5, 1], [0.5, 0.5, 0.5]]],
    ["table mode keeps the values", three, "table", [[10, 20, 30]]],
    ["a single date keeps the values", [row("2025-03-01", 1, "заказы_шт", 10)], "row", [[10]]],
  ] as const)("%s", (_, input, mode, cells) => {
    expect(heatCells(mapOf([...input], "заказы_шт"), mode).cells).toEqual(cells);
  });

  it("runs costs from green to red and everything else the other way", () => {
    for (const metric of ["затраты_рекламу_руб", "логистика_общая_руб", "хранение_руб"]) expect(heatColours(metric)).toEqual(["#bbf7d0", "#fef9c3", "#fecaca"]);
    expect(heatColours("чистая_прибыль_руб")).toEqual(["#fecaca", "#fef9c3", "#bbf7d0"]);
  });

  it("grows with the products and lists every product's day in the click box", () => {
    expect([heatHeight(3), heatHeight(20)]).toEqual([250, 560]);
    const rows = [...three, row("2025-03-02", 2, "заказы_шт", 3.6, "<img src=x onerror=alert(1)>")];
    expect(heatBox(mapOf(rows, "заказы_шт"), "заказы_шт", 1, 1, dayOf(rows, "заказы_шт", "2025-03-02"))).toEqual({
      date: "2025-03-02",
      lines: [
        { text: "P1 (1): 20 зак.", bold: false },
        { text: "<img src=x onerror=alert(1)> (2): 4 зак.", bold: true },
      ],
    });
    const one = [row("2025-03-01", 1, "выкупы_руб", 99.5)];
    expect(heatBox(mapOf(one, "выкупы_руб"), "выкупы_руб", 0, 0, dayOf(one, "выкупы_руб", "2025-03-01")).lines[0].text).toBe("P1 (1): 100 ₽");
    expect([sameSpot({ x: 10, y: 10 }, { x: 15, y: 6 }), sameSpot({ x: 10, y: 10 }, { x: 16, y: 10 }), sameSpot(null, { x: 0, y: 0 })]).toEqual([true, false, false]);
  });
});
