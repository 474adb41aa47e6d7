// The series of the charted keys out of a period's day series, and the funnel as the page names it.
import { describe, expect, it } from "vitest";
import { dayValues, EMPTY_FUNNEL, funnelOf, metricSeries, periodBuyoutRate } from "../../../src/pages/dashboard/aggregate";
import type { DaySeries } from "../../../src/pages/dashboard/types";

const GROSS = "маржинальность_валовая_(без рекламы)_pct";

describe("metricSeries", () => {
  const days: DaySeries = {
    dates: ["2025-03-01", "2025-03-02"],
    sums: { выкупы_руб: [50, 400], [GROSS]: [10, 40] },
    means: { [GROSS]: [0, 40] },
  };

  it("takes a weighted share's daily means, any other metric's sums, and zeros for a metric without rows", () => {
    expect(metricSeries(days, ["выкупы_руб", GROSS, "налог_руб"])).toEqual({
      dates: ["2025-03-01", "2025-03-02"],
      series: { выкупы_руб: [50, 400], [GROSS]: [0, 40], налог_руб: [0, 0] },
    });
    expect(dayValues({ dates: [], sums: {}, means: {} }, GROSS)).toEqual([]);
  });
});

describe("the funnel", () => {
  it("names the native figures as the page does, and gives the buyout rate only when above 0", () => {
    const funnel = funnelOf({ views: 200, cart: 50, orders: 10, buyouts: 4, wishlist: 3, cancels: 1, view_to_cart: 25, cart_to_order: 20, order_to_buyout: 40, total: 2 });
    expect(funnel).toEqual({ views: 200, cart: 50, orders: 10, buyouts: 4, wishlist: 3, cancels: 1, viewToCart: 25, cartToOrder: 20, orderToBuyout: 40, total: 2 });
    expect(periodBuyoutRate(funnel)).toBe(40);
    expect(periodBuyoutRate(EMPTY_FUNNEL)).toBe(0);
  });
});
