// The one reading of typed and spreadsheet numbers: its forms as a table, and the cells of a CSV
// and a number of an .xlsx read alike by the cost-price, plan and ledger-history imports.
import * as XLSX from "@e965/xlsx";
import { describe, expect, it } from "vitest";
import { buildRows } from "../../src/pages/finances/import/wizard/buildRows";
import { importCostPrices, importPlans } from "../../src/pages/settings/imports";
import { readNumber } from "../../src/shared/numbers";
import { readSheet, type Cell, type SheetRow } from "../../src/shared/sheet";

describe("readNumber", () => {
  it.each<[Cell | undefined, number | null]>([
    ["-3000,50", -3000.5],
    ["1 500,50", 1500.5],
    ["12 345", 12345],
    ["350,5", 350.5],
    ["1\u00a0500,50", 1500.5],
    ["1\u2009500,50", 1500.5],
    ["1\u202f500,50", 1500.5],
    ["\u22121\u00a0234,50 ₽", -1234.5],
    [" -1 234,50 ", -1234.5],
    ["1 234.5", 1234.5],
    ["1500.50", 1500.5],
    ["0,00", 0],
    ["+7", 7],
    [",5", 0.5],
    ["1,5E+3", 1500],
    ["12abc", 12],
    [300, 300],
    ["", null],
    ["   ", null],
    ["abc", null],
    ["руб.", null],
    ["-", null],
    [".", null],
    [Number.NaN, null],
    [new Date(Date.UTC(2024, 2, 5)), null],
    [null, null],
    [undefined, null],
  ])("%j → %j", (cell, value) => expect(readNumber(cell)).toBe(value));
});

const row = (fields: Record<string, Cell>) => Object.assign(Object.create(null), fields) as SheetRow;
const NO_REFS = { accounts: new Map(), categories: new Map(), counterparties: new Map() };

/** What each import makes of one cell of its number column: the value, or "skipped" when the row
 * is left out and counted. */
function readByEachImport(cell: Cell) {
  const costs = importCostPrices([row({ nm_id: 5, cost_price: cell })]);
  const plans = importPlans([row({ date: "2026-01-30", product_id: 5, plan_metric: "plan_units", value: cell })]);
  const history = buildRows([["Дата", "Сумма"], ["05.03.2024", cell]], 0, "signed", { date: 0, amount: 1 }, NO_REFS);
  const ledger = history.rows[0];
  return {
    costPrice: costs.skipped === 1 ? "skipped" : costs.rows[0].value,
    plan: plans.skipped === 1 ? "skipped" : plans.rows[0].value,
    history: history.quarantine.length === 1 ? "skipped" : ledger.direction === "expense" ? -ledger.amount : ledger.amount,
  };
}

describe("one number for every import", () => {
  it("reads each CSV cell and an .xlsx number alike in the cost-price, plan and history imports", async () => {
    const texts = ["-3000,50", "1 500,50", "12 345", "350,5", "1\u00a0500,50", "1\u202f500", "дорого"];
    const csv = await readSheet(
      new TextEncoder().encode(`${texts.map((_, at) => `c${at}`).join(";")}\n${texts.join(";")}\n`),
      "csv",
    );
    const book = XLSX.utils.book_new();
    XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([["Сумма"], [1500.5]]), "Лист");
    const xlsx = await readSheet(new Uint8Array(XLSX.write(book, { type: "array", bookType: "xlsx" })), "xlsx");

    const cells = [...csv.grid[1], xlsx.grid[1][0]];
    expect(cells).toEqual([...texts, 1500.5]);
    const expected = [-3000.5, 1500.5, 12345, 350.5, 1500.5, 1500, "skipped", 1500.5];
    expect(cells.map(readByEachImport)).toEqual(expected.map((value) => ({ costPrice: value, plan: value, history: value })));
  });
});
