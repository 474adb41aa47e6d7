// A live snapshot of a running day: 20 orders by 14:00, one product far ahead.
import type { LiveSnapshot } from "../../../../src/stores/liveSnapshot";
import { withDefaults } from "../../../../src/stores/liveSnapshot";

export const hours = (orders: (hour: number) => number) => Array.from({ length: 24 }, (_, hour) => ({ hour, orders: orders(hour), value_rub: orders(hour) * 1000 }));

export const liveSnapshot = (fields: Partial<LiveSnapshot> = {}): LiveSnapshot =>
  withDefaults({
    fetched_at: new Date().toISOString(),
    orders_today: 20,
    cancelled_today: 0,
    orders_value_rub: 20_000,
    predicted_buyouts_rub: 15_000,
    predicted_profit_rub: 3_000,
    vs_last_week_pct: 5,
    tempo_pct: 0,
    by_hour: hours((hour) => (hour === 9 ? 12 : hour === 11 ? 8 : 0)),
    by_sku_top: [{ nm_id: 111, product_name: "<img src=x onerror=alert(1)>", orders: 10, value_rub: 10_000, buyout_rate_used: 0.7, buyout_rate_source: "weekday_match" }],
    ...fields,
  });
