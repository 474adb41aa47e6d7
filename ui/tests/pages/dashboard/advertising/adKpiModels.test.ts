// The advertising cards: the ad share, and the previous values only with preceding rows.
import { describe, expect, it } from "vitest";
import { adModels } from "../../../../src/pages/dashboard/advertising/adKpiModels";
import { buildAdSeries, computeAdTotals } from "../../../../src/pages/dashboard/advertising/adTotals";
import { EMPTY_CAMPAIGN_DAYS } from "../../../../src/pages/dashboard/state";
import { cabinet, campaign, worked } from "./fixtures";

describe("computeAdTotals", () => {
  it("gives cards their ad share and previous values only with preceding rows, never for ad_share", () => {
    const current = computeAdTotals([worked], 80, cabinet);
    const series = buildAdSeries(EMPTY_CAMPAIGN_DAYS, { dates: [], sums: {}, means: {} }, 80);
    const base = { current, orderCount: 100, sparkline: series, helpMap: {}, helpMode: false, isCharted: () => false };
    const withPrevious = adModels({ ...base, previous: computeAdTotals([campaign({ ...worked, sum: 1_000 })], 80, cabinet) });
    expect(withPrevious.card("ad_share").valueText).toBe("20,0");
    expect(withPrevious.card("ad_share").delta).toBeNull();
    expect(withPrevious.card("spend").delta?.text).toBe("↑ +100,0%");
    expect(adModels({ ...base, previous: null }).card("spend").delta).toBeNull();
  });
});
