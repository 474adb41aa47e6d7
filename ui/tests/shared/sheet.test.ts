// The spreadsheet module: one table read alike from .xlsx and .xls, a CSV read as the texts it
// holds, the Cyrillic of old CSV files, files whose content is not their named kind, crafted keys
// that must stay plain keys, and a written template read back.
import * as XLSX from "@e965/xlsx";
import { describe, expect, it } from "vitest";
import { readNumber } from "../../src/shared/numbers";
import { cellText, readSheet, writeSheet } from "../../src/shared/sheet";

const day = (text: string) => new Date(`${text}T00:00:00Z`);
const TABLE = [
  ["nm_id", "product_name", "date", "cost_price"],
  [101, "Футболка", day("2026-01-30"), 350.5],
  [102, null, day("2026-02-01"), null],
];
const CSV = "nm_id,product_name,date,cost_price\n101,Футболка,2026-01-30,350.5\n102,,2026-02-01,\n";
const CSV_TABLE = [
  ["nm_id", "product_name", "date", "cost_price"],
  ["101", "Футболка", "2026-01-30", "350.5"],
  ["102", null, "2026-02-01", null],
];

function workbook(bookType: XLSX.BookType): Uint8Array {
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(TABLE, { cellDates: true }), "Лист");
  return new Uint8Array(XLSX.write(book, { type: "array", bookType }));
}

/** Windows-1251 bytes of a text made of ASCII and the Russian alphabet. */
function windows1251(text: string): Uint8Array {
  return Uint8Array.from([...text].map((ch) => {
    const code = ch.charCodeAt(0);
    if (code < 0x80) return code;
    if (ch === "ё") return 0xb8;
    if (ch === "Ё") return 0xa8;
    return code - 0x410 + 0xc0;
  }));
}

describe("readSheet", () => {
  it.each([
    ["xlsx", () => workbook("xlsx")],
    ["xls", () => workbook("biff8")],
  ] as const)("reads the table's cells with their types from %s", async (ext, bytes) => {
    const sheet = await readSheet(bytes(), ext);
    expect(sheet.grid).toEqual(TABLE);
    expect(sheet.rows.map((row) => ({ ...row }))).toEqual([
      { nm_id: 101, product_name: "Футболка", date: day("2026-01-30"), cost_price: 350.5 },
      { nm_id: 102, product_name: null, date: day("2026-02-01"), cost_price: null },
    ]);
    expect(cellText(sheet.rows[0].date)).toBe("2026-01-30");
  });

  it.each([
    ["csv", CSV],
    ["csv with a byte-order mark", `\uFEFF${CSV}`],
  ])("reads every cell of a %s as the text it holds", async (_name, text) => {
    const sheet = await readSheet(new TextEncoder().encode(text), "csv");
    expect(sheet.grid).toEqual(CSV_TABLE);
  });

  it("leaves amounts with a decimal comma and grouping blanks to the reader, and keeps xlsx numbers", async () => {
    const csv = await readSheet(new TextEncoder().encode("Сумма;Комиссия;Итого\n-3000,50;1 500,50;12 345\n"), "csv");
    expect(csv.grid[1]).toEqual(["-3000,50", "1 500,50", "12 345"]);
    expect(csv.grid[1].map(readNumber)).toEqual([-3000.5, 1500.5, 12345]);
    const book = XLSX.utils.book_new();
    XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([["Сумма"], [-3000.5]]), "Лист");
    const xlsx = await readSheet(new Uint8Array(XLSX.write(book, { type: "array", bookType: "xlsx" })), "xlsx");
    expect(readNumber(xlsx.grid[1][0])).toBe(-3000.5);
  });

  it.each([
    ["xlsx", Uint8Array.from({ length: 300 }, (_, at) => (at * 37) % 256), "это не книга Excel .xlsx"],
    ["xlsx", new TextEncoder().encode(CSV), "это не книга Excel .xlsx"],
    ["xls", workbook("xlsx"), "это не книга Excel .xls"],
    ["csv", workbook("xlsx"), "это не текстовый файл CSV"],
  ] as const)("refuses a file named .%s whose content is of another kind", async (ext, bytes, message) => {
    await expect(readSheet(bytes, ext)).rejects.toThrow(message);
  });

  it("reads an .xls that is an HTML table, as accounting programs save it", async () => {
    const html = "<html><body><table><tr><td>Сумма</td></tr><tr><td>5</td></tr></table></body></html>";
    const sheet = await readSheet(new TextEncoder().encode(html), "xls");
    expect(sheet.grid.map((line) => line.map(cellText))).toEqual([["Сумма"], ["5"]]);
  });

  it("reads a Windows-1251 CSV with its Cyrillic intact", async () => {
    const sheet = await readSheet(windows1251("nm_id;Название\n5;Ёлочная игрушка\n"), "csv");
    expect(sheet.rows.map((row) => ({ ...row }))).toEqual([{ nm_id: "5", Название: "Ёлочная игрушка" }]);
  });

  it("keeps __proto__ in strings, comments and sheet names a plain key", async () => {
    const sheet = XLSX.utils.aoa_to_sheet([["__proto__", "constructor"], ["__proto__", "x"]]);
    sheet.A2.c = [{ a: "__proto__", t: "__proto__" }];
    const book = XLSX.utils.book_new();
    XLSX.utils.book_append_sheet(book, sheet, "__proto__");
    const bytes = new Uint8Array(XLSX.write(book, { type: "array", bookType: "xlsx" }));
    const before = Object.getOwnPropertyNames(Object.prototype).sort();
    const read = await readSheet(bytes, "xlsx");
    expect(Object.getOwnPropertyNames(Object.prototype).sort()).toEqual(before);
    expect(read.sheetName).toBe("__proto__");
    expect(read.rows[0]["__proto__"]).toBe("__proto__");
    expect(Object.keys(read.rows[0])).toEqual(["__proto__", "constructor"]);
  });
});

describe("writeSheet", () => {
  it("writes one sheet that reads back with its name, header, rows and widths", async () => {
    const bytes = await writeSheet("Plans", ["date", "product_id", "value"], [["2026-01-30", 7, 0], ["", 8, 0]], [12, 14, 12]);
    const read = await readSheet(bytes, "xlsx");
    expect(read.sheetName).toBe("Plans");
    expect(read.grid).toEqual([["date", "product_id", "value"], ["2026-01-30", 7, 0], [null, 8, 0]]);
    const book = XLSX.read(bytes, { type: "array", cellStyles: true });
    expect(book.SheetNames).toEqual(["Plans"]);
    expect(book.Sheets.Plans["!cols"]?.map((column) => column.wch)).toEqual([12, 14, 12]);
  });
});
