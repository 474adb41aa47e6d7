// The one door to the spreadsheet library: reading .xlsx, .xls and .csv files into cells and
// header-keyed rows, and writing one-sheet .xlsx workbooks. The library is loaded on first use, so
// that it stays out of the page's first chunk; pages import this module, never the library.
//
// Every cell comes back as a text, a number, a date (midnight UTC of its calendar day) or null. A
// CSV holds only texts, and its cells come back as the texts they are: the library's own number and
// date guessing reads "-3000,50" as minus three hundred thousand, so each reader applies its own rule.
// A file whose content is not of the kind its extension names is refused before it is read.
// Rows are objects without a prototype, so that a header such as "__proto__" is just a key.
// Blank lines are kept where rows follow them, so that a grid's row i is line i + 1 of the file
// and a refused row can be named by the line its writer sees. A sheet is read only to its last line
// that holds something: the used range a workbook states may run to the sheet's last row (a whole
// column formatted), and reading every line of it would take hundreds of megabytes for a few rows.

export type Cell = string | number | Date | null;
export type SheetRow = Record<string, Cell>;

export interface ReadSheet {
  sheetName: string;
  /** Every line of the first sheet, as `SheetGrid.grid`. */
  grid: Cell[][];
  /** One object per line after the header row (the first line that is not blank), keyed by the
   * header texts; a missing cell is null, and a blank line is a row of empty cells. */
  rows: SheetRow[];
  /** The file line of `rows[0]`: the header's line + 1. */
  firstLine: number;
}

export type SheetExtension = "xlsx" | "xls" | "csv";

const EXTENSIONS: readonly SheetExtension[] = ["xlsx", "xls", "csv"];

/** The extension as a readable kind, or null when this module cannot read it. */
export function sheetExtension(ext: string): SheetExtension | null {
  return EXTENSIONS.find((known) => known === ext) ?? null;
}

const loadLibrary = () => import("@e965/xlsx");

/** Reads the first sheet of a workbook; a failure of the library is thrown as it came. */
export async function readSheet(bytes: Uint8Array, ext: SheetExtension): Promise<ReadSheet> {
  const [first = { name: "", grid: [] }] = await readWorkbook(bytes, ext, 1);
  const header = Math.max(0, first.grid.findIndex((line) => !isBlankLine(line)));
  return { sheetName: first.name, grid: first.grid, rows: rowsOf(first.grid, header), firstLine: header + 2 };
}

export interface SheetGrid {
  name: string;
  /** Every line of the sheet from the first one, blank lines as rows of empty cells, the blank
   * lines after the last row left out: row i is line i + 1. */
  grid: Cell[][];
}

/** Every sheet of a workbook (or the first `limit` ones) as grids, in workbook order. */
export async function readWorkbook(bytes: Uint8Array, ext: SheetExtension, limit = Infinity): Promise<SheetGrid[]> {
  refuseForeignContent(bytes, ext);
  const XLSX = await loadLibrary();
  const book =
    ext === "csv"
      ? XLSX.read(decodeCsv(bytes), { type: "string", raw: true })
      : XLSX.read(bytes, { type: "array", cellDates: true });
  return book.SheetNames.slice(0, limit).map((name) => {
    const sheet = book.Sheets[name];
    const used = sheet?.["!ref"];
    if (!sheet || !used) return { name, grid: [] };
    // The used range of a workbook may start below the first line; reading from line 1 keeps the
    // grid's rows on the file's lines.
    const range = XLSX.utils.decode_range(used);
    range.s.r = 0;
    range.e.r = lastFilledLine(sheet, range, XLSX.utils.decode_cell);
    if (range.e.r < 0) return { name, grid: [] };
    const raw: unknown[][] = XLSX.utils.sheet_to_json(sheet, { header: 1, defval: null, raw: true, blankrows: true, range });
    return { name, grid: raw.map((line) => line.map(normaliseCell)) };
  });
}

interface CellAddress {
  r: number;
  c: number;
}

/** The index of the last line of `range` with a cell that is not blank, -1 when there is none. */
function lastFilledLine(
  sheet: Record<string, unknown>,
  range: { s: CellAddress; e: CellAddress },
  decodeCell: (address: string) => CellAddress,
): number {
  let last = -1;
  for (const [address, cell] of Object.entries(sheet)) {
    if (address.startsWith("!") || isBlankCell(normaliseCell((cell as { v?: unknown } | undefined)?.v))) continue;
    const { r, c } = decodeCell(address);
    if (r > last && r <= range.e.r && c >= range.s.c && c <= range.e.c) last = r;
  }
  return last;
}

const ZIP_SIGNATURE = [0x50, 0x4b, 0x03, 0x04];
const COMPOUND_FILE_SIGNATURE = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];

const startsWith = (bytes: Uint8Array, signature: number[]) => signature.every((byte, at) => bytes[at] === byte);

/** Markup text (an HTML or XML table): what many accounting programs save under the name .xls. */
function isMarkup(bytes: Uint8Array): boolean {
  const head = new TextDecoder("utf-8").decode(bytes.subarray(0, 512)).replace(/^\uFEFF/, "").trimStart();
  return head.startsWith("<");
}

/** The library reads almost any bytes as some table, so a picture or an archive renamed .xlsx would
 * come out as rows of noise; the content is checked against the named kind first. */
function refuseForeignContent(bytes: Uint8Array, ext: SheetExtension): void {
  if (ext === "xlsx" && !startsWith(bytes, ZIP_SIGNATURE)) throw new Error("это не книга Excel .xlsx: содержимое файла другого формата");
  if (ext === "xls" && !startsWith(bytes, COMPOUND_FILE_SIGNATURE) && !isMarkup(bytes))
    throw new Error("это не книга Excel .xls: содержимое файла другого формата");
  if (ext === "csv" && bytes.includes(0)) throw new Error("это не текстовый файл CSV: в нём двоичные данные");
}

/** A one-sheet .xlsx workbook: the header, the rows in header order (an empty text leaves its cell
 * empty), and column widths in characters. */
export async function writeSheet(name: string, header: string[], rows: Cell[][], widths: number[]): Promise<Uint8Array> {
  const XLSX = await loadLibrary();
  const lines = rows.map((line) => line.map((cell) => (cell === "" ? null : cell)));
  const sheet = XLSX.utils.aoa_to_sheet([header, ...lines], { cellDates: true });
  sheet["!cols"] = widths.map((wch) => ({ wch }));
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, sheet, name);
  const out: ArrayBuffer = XLSX.write(book, { type: "array", bookType: "xlsx" });
  return new Uint8Array(out);
}

/** A cell as the text a user sees in it: dates as "YYYY-MM-DD", null as "". */
export function cellText(cell: Cell | undefined): string {
  if (cell === null || cell === undefined) return "";
  if (cell instanceof Date) return isoDate(cell);
  return String(cell);
}

/** A cell that holds nothing but blanks. */
export const isBlankCell = (cell: Cell | undefined): boolean => cellText(cell).trim() === "";

/** A line whose every cell holds nothing but blanks. */
export const isBlankLine = (line: Cell[]): boolean => line.every(isBlankCell);

function isoDate(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${date.getUTCFullYear()}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())}`;
}

const utf8 = new TextDecoder("utf-8", { fatal: true });
const windows1251 = new TextDecoder("windows-1251");

/** UTF-8 when the bytes are valid UTF-8 (a byte-order mark dropped), else Windows-1251. */
function decodeCsv(bytes: Uint8Array): string {
  try {
    return utf8.decode(bytes);
  } catch {
    return windows1251.decode(bytes);
  }
}

function normaliseCell(value: unknown): Cell {
  if (value === null || value === undefined) return null;
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? null : value;
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  return String(value);
}

function rowsOf(grid: Cell[][], header: number): SheetRow[] {
  const keys = (grid[header] ?? []).map((cell) => cellText(cell));
  return grid.slice(header + 1).map((line) => {
    const row: SheetRow = Object.create(null);
    keys.forEach((key, column) => {
      if (key !== "") row[key] = line[column] ?? null;
    });
    return row;
  });
}
