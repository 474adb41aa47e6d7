// The stock tab's figures, statuses, cells, the quantity explanation and the size pivot.
import { describe, expect, it } from "vitest";
import { cellShade, compareSizes, sizePivot, type StockCell } from "../../../../src/pages/dashboard/stock/sizePivot";
import { buyoutCell, shownAverageDays, stockCells, stockStatus, stockSummary } from "../../../../src/pages/dashboard/stock/stockRows";
import { supplyExplanation } from "../../../../src/pages/dashboard/stock/supplyExplanation";
import { stockRow } from "./stock_calculations.fixtures";

describe("the stock rows", () => {
  it("sums the latest snapshot under the SKU filter", () => {
    const rows = [
      stockRow({ date: "2025-03-08", stock_count: 999 }),
      stockRow({ stock_count: 10, days_left: 10 }),
      stockRow({ nm_id: 222, stock_count: 30, days_left: 30, days_till_order: 20 }),
      stockRow({ nm_id: 333, stock_count: 0, orders_per_day: 0, days_till_order: 0 }),
    ];
    const summary = stockSummary(rows, null, 7);
    expect(summary).toMatchObject({ snapshotDate: "2025-03-09", inStock: 2, stockValue: 15_000, averageDays: 25, toReorder: 1, hasSales: true });
    expect(stockSummary(rows, 222, 7).rows).toHaveLength(1);
    expect(stockSummary([], null, 7)).toMatchObject({ snapshotDate: "", averageDays: 0, hasSales: false });
    expect(shownAverageDays(1500)).toBe(999);
  });

  it.each([
    [{ orders_per_day: 0, days_till_order: 0 }, "⚪", "Нет продаж"],
    [{ days_till_order: 0 }, "🔴", "Срочно заказывать"],
    [{ days_till_order: 7 }, "🟡", "Пора планировать"],
    [{ days_till_order: 8 }, "🟢", "Запас в норме"],
  ])("status of %o is %s", (fields, icon, label) => {
    expect(stockStatus(stockRow(fields), 7)).toMatchObject({ icon, title: label });
  });

  it("writes a row without sales with dashes and ∞, and 9000 days as ∞", () => {
    expect(stockCells(stockRow({ orders_per_day: 0 }))).toEqual({ stock: "50", ordersPerDay: "—", daysLeft: "∞", daysTillOrder: "—", supplyPlan: "—" });
    expect(stockCells(stockRow({ days_left: 9000 })).daysLeft).toBe("∞");
    expect(stockCells(stockRow({ supply_plan: 1234.4 })).supplyPlan).toBe("1\u00a0234");
  });

  it.each([
    [null, "—", "#6b7280", "Недостаточно истории (< 5 заказов за 30 дней) — supply_plan считается по формуле v1"],
    [0.82, "82%", "#22c55e", "Высокий выкуп — мало возвратов"],
    [0.5, "50%", "#f59e0b", "Средний выкуп — возвраты заметно влияют на план поставки"],
    [0.3, "30%", "#ef4444", "Низкий выкуп — большая доля возвратов, план поставки увеличен"],
  ])("buyout %s reads %s", (rate, label, color, title) => {
    expect(buyoutCell(rate)).toEqual({ label, color, title });
  });
});

describe("the quantity explanation", () => {
  it("explains v2 with the return window and v1 without a buyout rate", () => {
    expect(supplyExplanation(stockRow(), 10, 20).split("\n")).toEqual([
      "Формула v2 (с учётом возврата):",
      "10.0д × 4.0 + 20.0д × 3.0 = 40.0 + 60.0 = 100.0 шт спроса",
      "100.0 − 50.0 (текущий остаток) = 50.0 шт к заказу",
      "",
      "3.0 = 4.0 шт/день × выкуп 75%",
    ]);
    expect(supplyExplanation(stockRow({ buyout_rate_30d: null }), 10, 20).split("\n")).toEqual([
      "Формула v1 (недостаточно данных о выкупе):",
      "30.0д × 4.0 шт/день = 120.0 шт спроса",
      "120.0 − 50.0 (текущий остаток) = 70.0 шт к заказу",
    ]);
    expect(supplyExplanation(stockRow({ return_processing_days: null, stock_count: 500 }), 5, 5)).toContain("10.0д × 4.0 + 0.0д × 3.0");
    expect(supplyExplanation(stockRow({ stock_count: 500 }), 10, 20)).toContain("= 0.0 шт к заказу");
    expect(supplyExplanation(stockRow({ orders_per_day: 0 }), 10, 20)).toBe("Нет продаж за 30 дней — supply_plan не рассчитывается");
  });
});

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
