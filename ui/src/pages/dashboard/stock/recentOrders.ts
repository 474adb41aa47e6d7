// The orders of the last 30 days as the patterns tab counts them for its «30 дней»: the stock tab
// says the planning has no orders to work from only when these are none too.
import { createEffect } from "solid-js";
import { get_orders_dt_stats } from "../../../api/commands";
import { useDashboard } from "../context";
import { localYesterday } from "../filters";
import type { OrderStats } from "../patterns/patternBarChart";
import { patternRange } from "../patterns/presets";
import type { Period, StockRow } from "../types";

/** The patterns tab's «30 дней» up to `yesterday`. */
export const recentOrdersPeriod = (yesterday: string): Period => patternRange("30d", yesterday)!;

/** The orders of the answer, over the weekdays (the orders table's count); none without an answer. */
export const orderCount = (stats: OrderStats | null | undefined): number =>
  (stats?.by_weekday ?? []).reduce((sum, slot) => sum + (slot.orders_count ?? 0), 0);

/** What a count was read for: the period and SKU, and the load of the stocks it was read beside. */
interface ReadFor {
  place: string;
  stocks: StockRow[];
}

const sameRead = (read: ReadFor | null, other: ReadFor): boolean =>
  read !== null && read.place === other.place && read.stocks === other.stocks;

/** Whether the stock tab says it has no orders to plan from: `noneSold` holds and the orders of the
 * last 30 days under the filter bar's SKU are none; a failed read counts none. Read once per
 * period, SKU and load of the stocks, kept across tab switches. */
export function useNoRecentOrders(noneSold: () => boolean): () => boolean {
  const { state } = useDashboard();
  const [recent, setRecent] = state.tabs.stock.recentOrders;
  const period = () => recentOrdersPeriod(localYesterday());
  const now = (): ReadFor => ({ place: `${period().from}..${period().to}:${state.skuId()}`, stocks: state.stocksYesterday() });
  let asking: ReadFor | null = null;
  createEffect(() => {
    if (!noneSold()) return;
    const wanted = now();
    if (sameRead(recent(), wanted) || sameRead(asking, wanted)) return;
    asking = wanted;
    get_orders_dt_stats<OrderStats>(period().from, period().to, state.skuId())
      .then(orderCount, () => 0)
      .then((count) => {
        if (asking === wanted) asking = null;
        if (sameRead(wanted, now())) setRecent({ ...wanted, count });
      });
  });
  return () => noneSold() && sameRead(recent(), now()) && recent()!.count === 0;
}
