// Workbooks as other programs write them, for the spreadsheet tests and benchmark.
import * as XLSX from "@e965/xlsx";

/** A one-sheet .xlsx of `lines` whose stated used range runs to row `lastRow` (as a workbook with a
 * whole column formatted states it), the rows below the lines holding nothing. */
export function workbookWithUsedRangeTo(lines: unknown[][], lastRow: number): Uint8Array {
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(lines), "Лист1");
  const archive = XLSX.CFB.read(new Uint8Array(XLSX.write(book, { type: "array", bookType: "xlsx" })), { type: "array" });
  const sheet = XLSX.CFB.find(archive, "/xl/worksheets/sheet1.xml");
  if (!sheet) throw new Error("the written workbook has no first sheet");
  const lastColumn = XLSX.utils.encode_col(Math.max(...lines.map((line) => line.length)) - 1);
  const xml = new TextDecoder().decode(sheet.content as Uint8Array);
  sheet.content = new TextEncoder().encode(xml.replace(/<dimension ref="[^"]*"\/>/, `<dimension ref="A1:${lastColumn}${lastRow}"/>`));
  return new Uint8Array(XLSX.CFB.write(archive, { type: "array", fileType: "zip" }) as ArrayLike<number>);
}
