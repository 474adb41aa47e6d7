// The explanation of a product's supply quantity.
import { describe, expect, it } from "vitest";
import { supplyExplanation } from "../../../../src/pages/dashboard/stock/supplyExplanation";
import { stockRow } from "./fixtures";

describe("the quantity explanation", () => {
  it("explains v2 with the return window and v1 without a buyout rate", () => {
    expect(supplyExplanation(stockRow(), 10, 20).split("\n")).toEqual([
      "Формула v2 (с учётом возврата):",
      "10,0д × 4,0 + 20,0д × 3,0 = 40,0 + 60,0 = 100,0 шт спроса",
      "100,0 − 50,0 (текущий остаток) = 50,0 шт к заказу",
      "",
      "3,0 = 4,0 шт/день × выкуп 75%",
    ]);
    expect(supplyExplanation(stockRow({ buyout_rate_30d: null }), 10, 20).split("\n")).toEqual([
      "Формула v1 (недостаточно данных о выкупе):",
      "30,0д × 4,0 шт/день = 120,0 шт спроса",
      "120,0 − 50,0 (текущий остаток) = 70,0 шт к заказу",
    ]);
    expect(supplyExplanation(stockRow({ return_processing_days: null, stock_count: 500 }), 5, 5)).toContain("10,0д × 4,0 + 0,0д × 3,0");
    expect(supplyExplanation(stockRow({ stock_count: 500 }), 10, 20)).toContain("= 0,0 шт к заказу");
    expect(supplyExplanation(stockRow({ orders_per_day: 0 }), 10, 20)).toBe("Нет продаж за 30 дней — supply_plan не рассчитывается");
  });
});
