// How the settings read numbers that the user typed or a spreadsheet held: by the one reading of
// shared/numbers. A typed field treats empty or unreadable as 0; an import cell tells an empty cell
// from one that holds no number, so that the import can skip the first and refuse the second.
import { readId, readNumber } from "../../shared/numbers";
import { isBlankCell, type Cell } from "../../shared/sheet";

/** A typed number; empty or unreadable gives 0. */
export const decimalOrZero = (text: string): number => readNumber(text) ?? 0;

/** An import cell's number, null when the cell is empty, "malformed" when it holds no number. */
export type CellNumber = number | null | "malformed";

/** A cell read as a number ("1 500,50" is 1500.5). */
export const cellDecimal = (cell: Cell | undefined): CellNumber => (isBlankCell(cell) ? null : (readNumber(cell) ?? "malformed"));

/** A cell read as an id ("123 456 789" is 123456789; "12,5" or "-3" is malformed). */
export const cellId = (cell: Cell | undefined): CellNumber => (isBlankCell(cell) ? null : (readId(cell) ?? "malformed"));
