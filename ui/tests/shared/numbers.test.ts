// The one reading of typed and spreadsheet numbers: its forms as a table, and the cells of a CSV
// and a number of an .xlsx read alike by the cost-price, plan and ledger-history imports.
import * as XLSX from "@e965/xlsx";
import { describe, expect, it } from "vitest";
import { buildRows } from "../../src/pages/finances/import/wizard/buildRows";
import { importCostPrices, importPlans } from "../../src/pages/settings/imports";
import { readId, readNumber } from "../../src/shared/numbers";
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
    ["\u22121\u00a0234,50", -1234.5],
    [" -1 234,50 ", -1234.5],
    ["1 234.5", 1234.5],
    ["1500.50", 1500.5],
    ["0,00", 0],
    ["+7", 7],
    [",5", 0.5],
    ["1,5E+3", 1500],
    ["12abc", null],
    ["1,500.50", 1500.5],
    ["1.500,50", 1500.5],
    ["1,500,000", 1500000],
    ["1.500.000", 1500000],
    ["1.500.000,25", 1500000.25],
    ["1,500", 1.5],
    ["1.500", 1.5],
    ["1a2", null],
    ["2024-03-05", null],
    ["05.03.2024", null],
    ["₽ 100", null],
    ["1 234,50 ₽", null],
    ["1,50,0", null],
    ["12 34", null],
    ["1  500", null],
    ["1 500.000,5", null],
    ["1.5,3", null],
    ["1,500,000.5.0", null],
    ["5,", null],
    ["- 5", null],
    ["--5", null],
    ["1e999", null],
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

describe("readId", () => {
  it.each<[Cell | undefined, number | null]>([
    ["123 456 789", 123456789],
    ["12\u00a0345", 12345],
    [" 77 ", 77],
    ["0", 0],
    [123456789, 123456789],
    ["350,5", null],
    ["1 500,50", null],
    ["1,500", null],
    ["12.000", null],
    ["-3000", null],
    ["+5", null],
    ["1234 567", null],
    ["12abc", null],
    ["9007199254740993", null],
    [5.5, null],
    [-5, null],
    ["", null],
    [new Date(Date.UTC(2024, 2, 5)), null],
  ])("%j → %j", (cell, value) => expect(readId(cell)).toBe(value));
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
    // A cost price below zero is refused; a plan or a ledger amount may be negative.
    const costPrice = (value: number | string) => (typeof value === "number" && value < 0 ? "skipped" : value);
    expect(cells.map(readByEachImport)).toEqual(expected.map((value) => ({ costPrice: costPrice(value), plan: value, history: value })));
  });
});

/** A ";"-separated CSV of a header and one cell per line, every cell quoted. */
const csvOf = (header: string[], lines: string[][]) =>
  new TextEncoder().encode([header, ...lines].map((line) => line.map((cell) => `"${cell}"`).join(";")).join("\n"));

describe("a number cell is read whole or its row is refused with its line", () => {
  const WRITTEN: [string, number][] = [
    ["1 500,50", 1500.5],
    ["1,500.50", 1500.5],
    ["1.500,50", 1500.5],
    ["1,500,000", 1500000],
    ["350,5", 350.5],
    ["-3000,50", -3000.5],
  ];
  const MALFORMED = ["1a2", "2024-03-05", "1,50,0"];
  const cells = [...WRITTEN.map(([text]) => text), ...MALFORMED];
  const values = WRITTEN.map(([, value]) => value);
  // The header is line 1, so the malformed cells stand on lines 8, 9 and 10.
  const lineOf = (at: number) => WRITTEN.length + 2 + at;

  it("in the cost-price import, which refuses a cost below zero too", async () => {
    const { rows } = await readSheet(csvOf(["nm_id", "cost_price"], cells.map((cell) => ["5", cell])), "csv");
    const imported = importCostPrices(rows);
    expect(imported.rows.map((kept) => kept.value)).toEqual(values.filter((value) => value >= 0));
    expect(imported.refused).toEqual([
      "Строка 7: число меньше нуля в cost_price '-3000,50'",
      ...MALFORMED.map((cell, at) => `Строка ${lineOf(at)}: неверное число в cost_price '${cell}'`),
    ]);
    expect(imported.skipped).toBe(MALFORMED.length + 1);
  });

  it("in the plan import", async () => {
    const { rows } = await readSheet(
      csvOf(["date", "product_id", "plan_metric", "value"], cells.map((cell) => ["2026-01-30", "5", "plan_units", cell])),
      "csv",
    );
    const imported = importPlans(rows);
    expect(imported.rows.map((kept) => kept.value)).toEqual(values);
    expect(imported.refused).toEqual(MALFORMED.map((cell, at) => `Строка ${lineOf(at)}: неверное число в value '${cell}'`));
  });

  it("in the history wizard, in one signed column and in the income or expense column", async () => {
    const { grid } = await readSheet(csvOf(["Дата", "Сумма"], cells.map((cell) => ["05.03.2024", cell])), "csv");
    const signed = buildRows(grid, 0, "signed", { date: 0, amount: 1 }, NO_REFS);
    expect(signed.rows.map((built) => (built.direction === "expense" ? -built.amount : built.amount))).toEqual(values);
    expect(signed.quarantine.map((held) => [held.rowNumber, held.reason])).toEqual(MALFORMED.map((_, at) => [lineOf(at), "не распознана сумма"]));

    const split = (line: Cell[]) => buildRows([["Дата", "Приход", "Расход"], line], 0, "split", { date: 0, income: 1, expense: 2 }, NO_REFS);
    expect(split(["05.03.2024", "1a2", "300"]).quarantine.map((held) => [held.rowNumber, held.reason])).toEqual([[2, "не распознан приход"]]);
    expect(split(["05.03.2024", "300", "1,50,0"]).quarantine.map((held) => [held.rowNumber, held.reason])).toEqual([[2, "не распознан расход"]]);
  });
});

describe("an id cell is a whole number, its groups by space allowed", () => {
  it("stores a plan under the product id written in groups and refuses a fraction with its line", async () => {
    const { rows } = await readSheet(
      csvOf(["date", "product_id", "plan_metric", "value"], [
        ["2026-01-30", "123 456 789", "plan_units", "5"],
        ["2026-01-30", "350,5", "plan_units", "5"],
        ["2026-01-30", "-3000,50", "plan_units", "5"],
      ]),
      "csv",
    );
    const imported = importPlans(rows);
    expect(imported.rows.map((kept) => kept.product_id)).toEqual([123456789]);
    expect(imported.refused).toEqual(["Строка 3: неверный номер в product_id '350,5'", "Строка 4: неверный номер в product_id '-3000,50'"]);
  });

  it("ties a cost price to the batch written in groups, to none for an empty cell, and never for a malformed one", async () => {
    const { rows } = await readSheet(
      csvOf(["nm_id", "cost_price", "wb_supply_id"], [
        ["12 345 678", "350", "12 345"],
        ["5", "350", ""],
        ["5", "350", "350,5"],
        ["1 500,50", "350", ""],
      ]),
      "csv",
    );
    const imported = importCostPrices(rows);
    expect(imported.rows.map((kept) => [kept.nm_id, kept.wb_supply_id])).toEqual([
      [12345678, 12345],
      [5, null],
    ]);
    expect(imported.refused).toEqual(["Строка 4: неверный номер в wb_supply_id '350,5'", "Строка 5: неверный номер в nm_id '1 500,50'"]);
  });
});
