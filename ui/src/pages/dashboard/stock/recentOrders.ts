// The orders of the last 30 days as the patterns tab counts them for its «30 дней»: the stock tab
// says the planning has no orders to work from only when these are none too.
import { patternRange } from "../patterns/presets";
import type { OrderStats } from "../patterns/patternBarChart";
import type { Period } from "../types";

/** The patterns tab's «30 дней» up to `yesterday`. */
export const recentOrdersPeriod = (yesterday: string): Period => patternRange("30d", yesterday)!;

/** The orders of the answer, over the weekdays (the orders table's count); none without an answer. */
export const orderCount = (stats: OrderStats | null | undefined): number =>
  (stats?.by_weekday ?? []).reduce((sum, slot) => sum + (slot.orders_count ?? 0), 0);
