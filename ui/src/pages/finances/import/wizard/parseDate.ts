// A date cell as "YYYY-MM-DD": date cells by their calendar day, texts in the usual Russian and
// ISO-like forms (trailing text such as a time ignored).
import type { Cell } from "../../../../shared/sheet";
import { cellText } from "../../../../shared/sheet";

const pad = (text: string) => text.padStart(2, "0");

export function parseDate(cell: Cell | undefined): string | null {
  if (cell instanceof Date) return cellText(cell);
  if (cell === null || cell === undefined || typeof cell === "number") return null;
  const text = cell.trim();
  let m = /^(\d{1,2})[./](\d{1,2})[./](\d{4})/.exec(text);
  if (m) return `${m[3]}-${pad(m[2])}-${pad(m[1])}`;
  m = /^(\d{1,2})[./](\d{1,2})[./](\d{2})(?!\d)/.exec(text);
  if (m) return `20${m[3]}-${pad(m[2])}-${pad(m[1])}`;
  m = /^(\d{4})-(\d{1,2})-(\d{1,2})/.exec(text);
  if (m) return `${m[1]}-${pad(m[2])}-${pad(m[3])}`;
  return null;
}
