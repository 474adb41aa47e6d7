// The change feed: what moved between two consecutive snapshots, newest first, at most eight.
import type { LiveSnapshot } from "./liveSnapshot";

export interface LiveChange {
  at: number;
  orders: number;
  value: number;
  profit: number;
  cancellations: number;
}

export const MAX_CHANGES = 8;

/** The change from `before` to `after`, or none when nothing moved. */
export function changeBetween(before: LiveSnapshot, after: LiveSnapshot, at: number): LiveChange | null {
  const change = {
    at,
    orders: after.orders_today - before.orders_today,
    value: after.orders_value_rub - before.orders_value_rub,
    profit: after.predicted_profit_rub - before.predicted_profit_rub,
    cancellations: after.cancelled_today - before.cancelled_today,
  };
  const still = change.orders === 0 && Math.abs(change.value) < 1 && Math.abs(change.profit) < 1 && change.cancellations === 0;
  return still ? null : change;
}

export const withChange = (feed: LiveChange[], change: LiveChange | null): LiveChange[] => (change ? [change, ...feed].slice(0, MAX_CHANGES) : feed);
