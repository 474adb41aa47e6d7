// The editor's amount text as a number: blanks and no-break spaces (group separators) are
// dropped, a comma or a point is the decimal separator, and the leading decimal number counts.

export function parseAmount(text: string): number | null {
  const cleaned = text.replace(/[\s\u00a0\u202f]/g, "").replace(",", ".");
  const match = /^[-+]?(\d+(\.\d*)?|\.\d+)/.exec(cleaned);
  if (!match) return null;
  const value = Number(match[0]);
  return Number.isFinite(value) ? value : null;
}
