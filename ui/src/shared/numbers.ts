// The one reading of a number that the user typed or a spreadsheet held, for every import and
// money field: white space anywhere groups digits (blanks, no-break U+00A0, thin U+2009 and U+202F
// spaces, as Russian spreadsheet programs write them), "−" (U+2212) is a minus, a comma or a point
// is the decimal separator, and the number the text begins with counts ("1 500,50 ₽" is 1500.5). A
// number cell of a workbook is taken as it is.
import type { Cell } from "./sheet";

const LEADING_NUMBER = /^[-+]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][-+]?\d+)?/;

/** The number, or null when the cell holds none: empty, a date, or a text that does not begin with
 * a number ("-", ".", "руб."). */
export function readNumber(cell: Cell | undefined): number | null {
  if (typeof cell === "number") return Number.isFinite(cell) ? cell : null;
  if (typeof cell !== "string") return null;
  const compact = cell.replace(/\s/g, "").replace(/\u2212/g, "-").replace(",", ".");
  const match = LEADING_NUMBER.exec(compact);
  if (!match) return null;
  const value = Number(match[0]);
  return Number.isFinite(value) ? value : null;
}
