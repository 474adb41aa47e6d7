// How the settings read numbers that the user typed or a spreadsheet held.
import { cellText, type Cell } from "../../shared/sheet";

/** A typed number; empty or unreadable gives 0. */
export function decimalOrZero(text: string): number {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? value : 0;
}

/** A cell read as a number: a number as it is, a text by its whole content, empty as 0; else NaN. */
export function cellNumber(cell: Cell | undefined): number {
  if (typeof cell === "number") return cell;
  const text = cellText(cell).trim();
  return text === "" ? 0 : Number(text);
}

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

/** A cell read as a decimal number from its leading figures ("12.5 руб" is 12.5); empty is 0. */
export function cellLeadingDecimal(cell: Cell | undefined): number {
  if (typeof cell === "number") return cell;
  const text = cellText(cell).trim();
  return text === "" ? 0 : Number.parseFloat(text);
}
