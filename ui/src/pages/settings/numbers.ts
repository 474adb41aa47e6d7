// How the settings read numbers that the user typed or a spreadsheet held: by the one reading of
// shared/numbers, with an empty cell as 0.
import { readNumber } from "../../shared/numbers";
import { cellText, type Cell } from "../../shared/sheet";

/** A typed number; empty or unreadable gives 0. */
export const decimalOrZero = (text: string): number => readNumber(text) ?? 0;

/** A cell read as an integer from its leading digits ("12abc" is 12); empty is 0; no leading
 * digits, or a fraction after them, gives NaN, so that an id is never stored rounded. */
export function cellLeadingInteger(cell: Cell | undefined): number {
  if (typeof cell === "number") return Number.isInteger(cell) ? cell : Number.NaN;
  const text = cellText(cell).trim();
  if (text === "") return 0;
  const match = /^([+-]?\d+)(?:\.(\d+))?/.exec(text);
  if (!match || (match[2] !== undefined && /[1-9]/.test(match[2]))) return Number.NaN;
  return Number(match[1]);
}

/** A cell read as a number ("1 500,50" is 1500.5); empty is 0, a cell without a number NaN. */
export function cellDecimal(cell: Cell | undefined): number {
  if (cellText(cell).trim() === "") return 0;
  return readNumber(cell) ?? Number.NaN;
}
