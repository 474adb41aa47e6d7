// A refused row is named by its line in the file, blank lines counted, in the cost-price, plan and
// ledger-history imports; a blank line itself is neither a row nor a refusal.
import * as XLSX from "@e965/xlsx";
import { describe, expect, it } from "vitest";
import { buildRows } from "../../src/pages/finances/import/wizard/buildRows";
import { importCostPrices, importPlans } from "../../src/pages/settings/imports";
import { readSheet } from "../../src/shared/sheet";
import { workbookWithUsedRangeTo } from "./sheet_fixtures";

const csv = (lines: string[]) => new TextEncoder().encode(lines.join("\n"));
const NO_REFS = { accounts: new Map(), categories: new Map(), counterparties: new Map() };

/** A one-sheet workbook whose used range starts at B3, as some writers save a table placed there. */
function workbookFromB3(lines: unknown[][]): Uint8Array {
  const sheet = XLSX.utils.sheet_add_aoa({}, lines, { origin: "B3" });
  sheet["!ref"] = XLSX.utils.encode_range({ s: { r: 2, c: 1 }, e: { r: 1 + lines.length, c: lines[0].length } });
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, sheet, "Лист1");
  return new Uint8Array(XLSX.write(book, { type: "array", bookType: "xlsx" }));
}

describe("the lines of a sheet", () => {
  it("keeps blank lines among the rows and leaves out those after the last row", async () => {
    const sheet = await readSheet(csv(["a;b", "", "1;2", ";", "3;4", "", ""]), "csv");
    expect(sheet.grid).toEqual([["a", "b"], [null, null], ["1", "2"], [null, null], ["3", "4"]]);
    expect(sheet.rows.map((row) => ({ ...row }))).toEqual([{ a: null, b: null }, { a: "1", b: "2" }, { a: null, b: null }, { a: "3", b: "4" }]);
    expect(sheet.firstLine).toBe(2);
  });

  it("reads a sheet only to its last line that holds something, however far its used range runs", async () => {
    const lines = [["nm_id", "cost_price"], [5, 350], [null, null], [6, "1a2"], [7, 400]];
    const sheet = await readSheet(workbookWithUsedRangeTo(lines, 1_048_576), "xlsx");
    expect(sheet.grid).toEqual(lines);
    expect(sheet.firstLine).toBe(2);
    const imported = importCostPrices(sheet.rows, sheet.firstLine);
    expect(imported.refused).toEqual(["Строка 4: неверное число в cost_price '1a2'"]);
    expect(imported.rows.map((kept) => [kept.nm_id, kept.value])).toEqual([[5, 350], [7, 400]]);
  });

  it.each([
    ["a CSV with two blank lines before its header", () => csv(["", "", "a;b", "1;2"]), "csv"],
    ["an .xlsx whose used range starts at B3", () => workbookFromB3([["a", "b"], ["1", "2"]]), "xlsx"],
  ] as const)("takes the header from its line in %s", async (_name, bytes, ext) => {
    const sheet = await readSheet(bytes(), ext);
    expect(sheet.grid[2].filter((cell) => cell !== null)).toEqual(["a", "b"]);
    expect(sheet.rows.map((row) => ({ ...row }))).toEqual([{ a: "1", b: "2" }]);
    expect(sheet.firstLine).toBe(4);
  });
});

describe("a refused row names its line in the file", () => {
  it("in the cost-price import: «Строка 3» and «Строка 5», the blank lines neither counted nor named", async () => {
    const sheet = await readSheet(csv(["nm_id;cost_price", "", "5;1a2", ";", "6;2x"]), "csv");
    const imported = importCostPrices(sheet.rows, sheet.firstLine);
    expect(imported.refused).toEqual(["Строка 3: неверное число в cost_price '1a2'", "Строка 5: неверное число в cost_price '2x'"]);
    expect(imported).toMatchObject({ rows: [], skipped: 2 });
  });

  it("in the plan import, a row without a metric counted apart from the blank lines", async () => {
    const sheet = await readSheet(
      csv(["date;product_id;plan_metric;value", "", "2026-01-30;5;plan_units;1a2", ";;;", "2026-01-30;6;plan_units;2x", "", "2026-01-30;7;;5", "2026-01-30;8;plan_units;350,5"]),
      "csv",
    );
    const imported = importPlans(sheet.rows, sheet.firstLine);
    expect(imported.refused).toEqual(["Строка 3: неверное число в value '1a2'", "Строка 5: неверное число в value '2x'"]);
    expect(imported.rows.map((kept) => [kept.product_id, kept.value])).toEqual([[8, 350.5]]);
    expect(imported.skipped).toBe(3);
  });

  it("in the ledger-history import", async () => {
    const { grid } = await readSheet(csv(["Дата;Сумма", "", "05.03.2024;1a2", ";", "06.03.2024;2x", "07.03.2024;500"]), "csv");
    const built = buildRows(grid, 0, "signed", { date: 0, amount: 1 }, NO_REFS);
    expect(built.quarantine.map((held) => [held.rowNumber, held.reason])).toEqual([
      [3, "не распознана сумма"],
      [5, "не распознана сумма"],
    ]);
    expect(built.rows.map((row) => row.amount)).toEqual([500]);
  });

  it.each([
    ["a CSV with blank lines before its header", () => csv(["", "", "nm_id;cost_price", "5;1a2", "", "6;-3000,50", "7;350"]), "csv"],
    ["an .xlsx whose used range starts at B3", () => workbookFromB3([["nm_id", "cost_price"], ["5", "1a2"], [null, null], ["6", "-3000,50"], ["7", "350"]]), "xlsx"],
  ] as const)("below a header that is not the first line, in %s", async (_name, bytes, ext) => {
    const sheet = await readSheet(bytes(), ext);
    const imported = importCostPrices(sheet.rows, sheet.firstLine);
    expect(imported.refused).toEqual(["Строка 4: неверное число в cost_price '1a2'", "Строка 6: число меньше нуля в cost_price '-3000,50'"]);
    expect(imported.rows.map((kept) => [kept.nm_id, kept.value])).toEqual([[7, 350]]);
  });
});
