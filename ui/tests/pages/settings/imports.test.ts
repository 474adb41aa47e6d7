// The rows of a cost-price or plan import, read from a sheet's rows.
import { describe, expect, it } from "vitest";
import { importCostPrices, importPlans } from "../../../src/pages/settings/imports";
import type { SheetRow } from "../../../src/shared/sheet";

const row = (fields: Record<string, unknown>) => Object.assign(Object.create(null), fields) as SheetRow;

describe("reading import rows", () => {
  it.each([
    ["a whole row", { nm_id: 5, cost_price: 350, date: "2026-01-30", product_name: "A", wb_supply_id: "77" }, { nm_id: 5, value: 350, wb_supply_id: 77, date: "2026-01-30" }],
    ["a text batch that is no number", { nm_id: "5", cost_price: "12.5", wb_supply_id: "abc" }, null],
    ["a fractional SKU", { nm_id: 5.5, cost_price: 1 }, null],
    ["a fractional batch", { nm_id: 5, cost_price: 1, wb_supply_id: "7.5" }, null],
    ["a cost of 0", { nm_id: 5, cost_price: 0 }, null],
    ["an empty cost", { nm_id: 5 }, null],
    ["a cost that is no number", { nm_id: 5, cost_price: "дорого" }, null],
  ])("cost price: %s", (_name, cells, expected) => {
    const { rows, skipped } = importCostPrices([row(cells)]);
    if (expected === null) expect({ rows, skipped }).toEqual({ rows: [], skipped: 1 });
    else expect(rows[0]).toMatchObject({ ...expected, attribute_key: "cost_price", unit: "руб", description: "" });
  });

  it.each([
    ["a leading-digit product id", { date: "2026-01-30", product_id: "12abc", plan_metric: "plan_orders", value: "5" }, null],
    ["an empty value", { date: "2026-01-30", product_id: 12, plan_metric: "plan_units" }, { value: 0 }],
    ["a fractional product id", { date: "2026-01-30", product_id: "1.5", plan_metric: "plan_units", value: 1 }, null],
    ["no metric", { date: "2026-01-30", product_id: 12, value: 1 }, null],
    ["no date", { product_id: 12, plan_metric: "plan_units", value: 1 }, null],
    ["a value that is no number", { date: "2026-01-30", product_id: 12, plan_metric: "plan_units", value: "много" }, null],
  ])("plan: %s", (_name, cells, expected) => {
    const { rows, skipped } = importPlans([row(cells)]);
    if (expected === null) expect({ rows, skipped }).toEqual({ rows: [], skipped: 1 });
    else expect(rows[0]).toMatchObject(expected);
  });
});
