// The one reading of a number that the user typed or a spreadsheet held, for every import and
// money field. A text is a number as a whole or not at all, so that a malformed cell is refused and
// never read as the number it begins with.
//
// A number: an optional sign ("+", "-" or "−" U+2212), the whole part, and an optional decimal
// mark with at least one digit after it (",5" is 0.5; "5," is no number); an exponent ("1,5E+3")
// may follow. The whole part is plain digits, or digit groups of three after a first group of one to
// three digits, all groups split by one kind of mark: a blank, a no-break space (U+00A0), a thin
// space (U+2009, U+202F), a comma or a point. Blanks around the text do not count.
// - A comma and a point both: the last one is the decimal mark and the other groups digits
//   ("1,500.50" and "1.500,50" are 1500.5).
// - A lone comma or a lone point is the decimal mark, whatever follows it: "350,5" is 350.5 and
//   "1,500" and "1.500" are 1.5, as a Russian spreadsheet writes a decimal comma.
// - Several commas, or several points, group digits and there is no fraction ("1,500,000" and
//   "1.500.000" are 1500000).
// Anything else is no number: other characters ("1a2", "₽ 100", "100 руб"), a date ("2024-03-05"),
// groups not in threes ("1,50,0", "12 34"), two kinds of group marks ("1 500.000,5").
// A number cell of a workbook is taken as it is when it is finite; a date cell is no number.
//
// An id (a product's nm_id, a supply id) is read more strictly: plain digits, or digit groups of
// three split by blanks or spaces as above ("123 456 789"), nothing else: a sign, a decimal mark
// or a comma or point group would make "12.000" an id that the writer may have meant as 12000.
import type { Cell } from "./sheet";

const SPACE_GROUPS = /^\d{1,3}(?:[ \u00a0\u2009\u202f]\d{3})+$/;
const COMMA_GROUPS = /^\d{1,3}(?:,\d{3})+$/;
const POINT_GROUPS = /^\d{1,3}(?:\.\d{3})+$/;
const SIGNED_TEXT = /^([+-]?)(.*?)([eE][+-]?\d+)?$/s;

/** The number, or null when the cell holds none: empty, a date, or a text that is not a number
 * as a whole. */
export function readNumber(cell: Cell | undefined): number | null {
  if (typeof cell === "number") return Number.isFinite(cell) ? cell : null;
  if (typeof cell !== "string") return null;
  const [, sign, body, exponent = ""] = SIGNED_TEXT.exec(cell.trim().replace(/\u2212/g, "-"))!;
  const at = decimalMarkAt(body);
  const fraction = at < 0 ? "" : body.slice(at + 1);
  if (at >= 0 && !/^\d+$/.test(fraction)) return null;
  const whole = wholeDigits(at < 0 ? body : body.slice(0, at));
  if (whole === null || (whole === "" && at < 0)) return null;
  const value = Number(`${sign}${whole}${at < 0 ? "" : `.${fraction}`}${exponent}`);
  return Number.isFinite(value) ? value : null;
}

/** An id: a whole number of 0 or more, or null when the cell is empty or holds anything else. */
export function readId(cell: Cell | undefined): number | null {
  if (typeof cell === "number") return Number.isSafeInteger(cell) && cell >= 0 ? cell : null;
  if (typeof cell !== "string") return null;
  const text = cell.trim();
  if (!/^\d+$/.test(text) && !SPACE_GROUPS.test(text)) return null;
  const value = Number(text.replace(/\D/g, ""));
  return Number.isSafeInteger(value) ? value : null;
}

/** Where the decimal mark stands, or -1: the last of a comma and a point when both appear, else
 * a lone one; a mark that appears more than once groups digits. */
function decimalMarkAt(body: string): number {
  const comma = body.lastIndexOf(",");
  const point = body.lastIndexOf(".");
  if (comma >= 0 && point >= 0) return Math.max(comma, point);
  const at = Math.max(comma, point);
  return at >= 0 && body.indexOf(body[at]) === at ? at : -1;
}

/** The digits of a whole part, plain or grouped in threes by one kind of mark; null otherwise. */
function wholeDigits(text: string): string | null {
  if (/^\d*$/.test(text)) return text;
  return [SPACE_GROUPS, COMMA_GROUPS, POINT_GROUPS].some((groups) => groups.test(text)) ? text.replace(/\D/g, "") : null;
}
