// The funnel's split into advertising and organic parts, and its changes.
import { describe, expect, it } from "vitest";
import { adSplit, funnelDelta, organicPart } from "../../../../src/pages/dashboard/daily/funnelSplit";
import type { FunnelTotals } from "../../../../src/pages/dashboard/aggregate";

describe("funnel ad split", () => {
  const funnel = { views: 1000, cart: 100, orders: 40, buyouts: 30 } as FunnelTotals;
  it.each([
    ["cart and orders scaled by the click share", { clicks: 50, atbs: 0, orders: 0 }, { views: 50, cart: 5, orders: 2, buyouts: 2 }],
    ["the campaigns' own cart and orders", { clicks: 50, atbs: 9, orders: 4 }, { views: 50, cart: 9, orders: 4, buyouts: 3 }],
    ["no clicks", { clicks: 0, atbs: 0, orders: 0 }, { views: 0, cart: 0, orders: 0, buyouts: 0 }],
  ])("%s", (_, ad, split) => {
    expect(adSplit(funnel, ad)).toEqual(split);
  });

  it("leaves the organic rest, and counts deltas like the funnel does", () => {
    expect([organicPart(100, 5), organicPart(3, 5)]).toEqual([95, 0]);
    expect([funnelDelta(0, 0), funnelDelta(5, 0)?.text, funnelDelta(110, 100)?.text, funnelDelta(90, 100)?.text, funnelDelta(5, null)]).toEqual([
      null,
      "new",
      "↑ +10,0%",
      "↓ -10,0%",
      null,
    ]);
  });
});
