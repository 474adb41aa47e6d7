// The anti-fraud report is a list of suspicious orders by weekly period; the marketplace withholds
// 30% of a week's total only when that total reaches 100 000 ₽.
import type { AntifraudOrderRow } from "./records";

export const WITHHOLD_THRESHOLD = 100_000;
export const NEAR_THRESHOLD = 50_000;
export const WITHHOLD_SHARE = 0.3;

export type AntifraudLevel = "critical" | "near" | "normal";

export function antifraudLevel(total: number): AntifraudLevel {
  if (total >= WITHHOLD_THRESHOLD) return "critical";
  if (total >= NEAR_THRESHOLD) return "near";
  return "normal";
}

export interface AntifraudWeek {
  date_from: string;
  date_to: string;
  total: number;
  count: number;
  /** In the order received. */
  orders: AntifraudOrderRow[];
}

/** The orders grouped by their (date_from, date_to) week, the latest `date_to` first. */
export function antifraudWeeks(orders: AntifraudOrderRow[]): AntifraudWeek[] {
  const weeks = new Map<string, AntifraudWeek>();
  for (const order of orders) {
    const key = JSON.stringify([order.date_from, order.date_to]);
    let week = weeks.get(key);
    if (!week) {
      week = { date_from: order.date_from, date_to: order.date_to, total: 0, count: 0, orders: [] };
      weeks.set(key, week);
    }
    week.total += typeof order.sum === "number" ? order.sum : 0;
    week.count += 1;
    week.orders.push(order);
  }
  return [...weeks.values()].sort((a, b) => (a.date_to < b.date_to ? 1 : a.date_to > b.date_to ? -1 : 0));
}
