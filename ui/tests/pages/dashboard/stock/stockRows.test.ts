// The stock tab's rows: figures, statuses, cells and the summary.
import { describe, expect, it } from "vitest";
import { buyoutCell, shownAverageDays, stockCells, stockStatus, stockSummary } from "../../../../src/pages/dashboard/stock/stockRows";
import { stockRow } from "./fixtures";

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
