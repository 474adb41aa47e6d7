// A number cell of a spreadsheet: numbers as they are, texts with blanks, a decimal comma and
// currency signs; "−" (U+2212) reads as a minus.
import type { Cell } from "../../../../shared/sheet";

export function parseAmount(cell: Cell | undefined): number | null {
  if (typeof cell === "number") return Number.isFinite(cell) ? cell : null;
  if (typeof cell !== "string") return null;
  const cleaned = cell
    .replace(/[\s\u00a0]/g, "")
    .replace(",", ".")
    .replace(/\u2212/g, "-")
    .replace(/[^0-9.-]/g, "");
  if (cleaned === "" || cleaned === "-" || cleaned === ".") return null;
  const value = Number.parseFloat(cleaned);
  return Number.isFinite(value) ? value : null;
}
