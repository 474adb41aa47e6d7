// One week's breakdown: bars from the running totals, as percentages of a track that runs from the
// lowest to the highest of 0 and every total, so that a balance below 0 has its bars too.
import { plainKopecks } from "../moneyInput";
import { minusBefore } from "../../../../shared/format";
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
  const bottom = Math.min(week.closing_kopecks, ...totals, 0);
  const span = Math.max(week.closing_kopecks, ...totals, 1) - bottom;
  const bar = (from: number, to: number) => ({
    left: ((Math.min(from, to) - bottom) / span) * 100,
    width: (Math.abs(to - from) / span) * 100,
  });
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
  if (row.kind === "out") return minusBefore(plainKopecks(Math.abs(row.amount)));
  return plainKopecks(row.amount);
}
