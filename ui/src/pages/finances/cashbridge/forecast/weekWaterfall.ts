// One week's breakdown: bars from the running totals, as percentages of the largest total.
import { plainKopecks } from "../moneyInput";
import { MINUS } from "../../shared/money";
import type { ForecastWeek } from "../types";

export type WaterfallKind = "open" | "in" | "out" | "total";

export interface WaterfallRow {
  label: string;
  kind: WaterfallKind;
  amount: number;
  left: number;
  width: number;
}

const BAND_MARK = { red: "🔴", yellow: "🟡", green: "🟢" } as const;

export function weekWaterfall(week: ForecastWeek): WaterfallRow[] {
  const totals = [week.opening_kopecks];
  for (const line of week.by_line) totals.push(totals[totals.length - 1] + line.amount_kopecks);
  const scale = Math.max(week.opening_kopecks, week.closing_kopecks, ...totals, 1);
  const bar = (from: number, to: number) => {
    const [low, high] = [Math.max(from, 0), Math.max(to, 0)].sort((a, b) => a - b);
    return { left: (low / scale) * 100, width: ((high - low) / scale) * 100 };
  };
  return [
    { label: "Остаток на начало", kind: "open", amount: week.opening_kopecks, ...bar(0, week.opening_kopecks) },
    ...week.by_line.map((line, i) => ({
      label: line.is_shock ? `${line.label} ⚡` : line.label,
      kind: (line.amount_kopecks >= 0 ? "in" : "out") as WaterfallKind,
      amount: line.amount_kopecks,
      ...bar(totals[i], totals[i + 1]),
    })),
    { label: `Остаток на конец ${BAND_MARK[week.band]}`, kind: "total", amount: week.closing_kopecks, ...bar(0, week.closing_kopecks) },
  ];
}

/** A row's figure in whole roubles: a line with "+" or "−" before its size, a balance with its own
 * sign, so that a start or end below zero reads as such. */
export function waterfallAmount(row: WaterfallRow): string {
  if (row.kind === "in") return `+${plainKopecks(Math.abs(row.amount))}`;
  if (row.kind === "out") return `${MINUS}${plainKopecks(Math.abs(row.amount))}`;
  return plainKopecks(row.amount);
}
