// The small readers and cutters the automatic-answers tab shares: a bounded whole number from a
// number input, a text cut with "…", the first letter upper-cased, and a length in code points.

/**
 * A number input's value as a whole number in [min, max]; a value that is no number gives
 * `fallback`, an emptied input reads as 0 and so becomes `min`.
 */
export function clampInt(text: string, min: number, max: number, fallback: number): number {
  const value = Number(text);
  if (Number.isNaN(value)) return fallback;
  return Math.min(max, Math.max(min, Math.round(value)));
}

/** A text longer than `limit` characters as its first `limit` − 1 and "…"; nothing gives "". */
export function truncateText(text: string | null | undefined, limit: number): string {
  if (!text) return "";
  return text.length > limit ? `${text.slice(0, limit - 1)}…` : text;
}

export const capitalizeFirst = (text: string): string => text.charAt(0).toUpperCase() + text.slice(1);

/** Unicode characters, as the marketplace counts an answer's length: "💚" is 1. */
export const codePointCount = (text: string): number => [...text].length;
