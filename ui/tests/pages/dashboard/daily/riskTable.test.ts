// The products at risk of running out, from their stock and sales.
import { describe, expect, it } from "vitest";
import { riskRows } from "../../../../src/pages/dashboard/daily/riskTable";
import type { StockRow } from "../../../../src/pages/dashboard/types";
import { productsAnswer } from "../../../oracle/answers";
import { metricRow } from "./rows";

const row = metricRow;

describe("products at risk", () => {
  const profitability = "рентабельность_чистая_(чистая, с учетом рекламы)_pct";
  it("weights profitability by each day's revenue and sorts by net profit", () => {
    const rows = [
      row("A", 1, "чистая_прибыль_руб", 100),
      row("A", 1, "выкупы_руб", 1000),
      row("A", 1, profitability, 10),
      row("B", 1, "выкупы_руб", 3000),
      row("B", 1, profitability, 30),
      row("B", 1, "заказы_руб", 2000),
      row("B", 1, "drr_к_заказам_pct", 5),
      ...Array.from({ length: 11 }, (_, index) => row("A", 10 + index, "чистая_прибыль_руб", -index)),
    ];
    const stocks = [{ nm_id: 1, stock_count: 4 }, { nm_id: 1, stock_count: 3 }] as StockRow[];
    const risk = riskRows(productsAnswer(rows).risk, stocks);
    expect(risk).toHaveLength(10);
    expect(risk[0]).toMatchObject({ nm_id: 20, profit: -10 });
    expect(riskRows(productsAnswer(rows.slice(0, 7)).risk, stocks)).toEqual([{ nm_id: 1, name: "P1", profit: 100, profitability: 25, drr: 5, stock: 7 }]);
    expect(riskRows(productsAnswer([]).risk, [])).toEqual([]);
  });
});
