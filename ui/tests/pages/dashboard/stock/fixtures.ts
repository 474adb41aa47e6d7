// A stock row of the worked example (W = 30 with 10 return days, 4 orders a day, 3 adjusted), and a
// distribution report of 80 units on one warehouse of a hostile name, with the cell of it.
import type { StockRow } from "../../../../src/pages/dashboard/types";
import { ok } from "../../../api/fake_transport";
import type { FakeShell } from "../../../support/fake_shell";

export const stockRow = (fields: Partial<StockRow> = {}): StockRow => ({
  date: "2025-03-09",
  nm_id: 111,
  product_name: "Кроссовки",
  stock_count: 50,
  stock_sum: 5000,
  orders_per_day: 4,
  days_left: 12.5,
  days_till_order: 5,
  supply_plan: 50,
  buyout_rate_30d: 0.75,
  adjusted_orders_per_day: 3,
  return_processing_days: 10,
  ...fields,
});

export const report = (warehouses: number) => ({
  as_of_date: "2025-03-09",
  total_stock: 80,
  warehouses_with_stock: warehouses,
  warehouses_total: 60,
  per_warehouse: [{ office_name: "<img src=x onerror=alert(1)>", federal_district: "ЦФО", stock_units: 80, share_of_total_pct: 100 }],
});

/** The snapshot's cells of the report, which `get_stock_cells` answers a product's or a warehouse's of. */
export const CELLS = [{ nm_id: 111, product_name: "Кроссовки", office_name: "<img src=x onerror=alert(1)>", size_name: "42", stock_units: 80 }];

export function answerStockCells(shell: FakeShell): void {
  shell.transport.answer("get_stock_cells", (body) => {
    const { nmId, officeName } = body as { nmId: number | null; officeName: string | null };
    return ok(CELLS.filter((cell) => (nmId === null || cell.nm_id === nmId) && (officeName === null || cell.office_name === officeName)));
  });
}
