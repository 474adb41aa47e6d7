// The shared scale of the counterparty bars: the largest flow of any row times 1.08 (at least 1).
import type { CounterpartyFlow } from "./types";

export function barScale(rows: CounterpartyFlow[]): number {
  const largest = Math.max(1, ...rows.flatMap((row) => [row.income, row.expense]));
  return largest * 1.08;
}

/** A bar's width in percent of its half: 0 for nothing, else the share of the scale, at least 1.5. */
export function barWidth(amount: number, scale: number): number {
  if (amount <= 0) return 0;
  return Math.max(1.5, (amount / scale) * 100);
}
