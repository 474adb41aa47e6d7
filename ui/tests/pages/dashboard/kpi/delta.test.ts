// A card's change against the preceding period, in percent or in points.
import { describe, expect, it } from "vitest";
import { metricDelta } from "../../../../src/pages/dashboard/kpi/delta";

const GROSS = "маржинальность_валовая_(без рекламы)_pct";

describe("metricDelta", () => {
  it.each([
    ["a share falling", "drr_к_заказам_pct", 9.5, 12.0, { text: "↓ -2,5 п.п.", sentiment: "good", trend: "down" }],
    ["a share rising", GROSS, 14, 12, { text: "↑ +2,0 п.п.", sentiment: "good", trend: "up" }],
    ["roi counts as a share", "roi", 10, 12, { text: "↓ -2,0 п.п.", sentiment: "bad", trend: "down" }],
    ["money from 0", "выкупы_руб", 500, 0, { text: "new", sentiment: "good", trend: "up" }],
    ["a cost from 0", "затраты_рекламу_руб", 500, 0, { text: "new", sentiment: "bad", trend: "up" }],
    ["a lower-is-better cost falling", "логистика_общая_руб", 80, 100, { text: "↓ -20,0%", sentiment: "good", trend: "down" }],
    ["money rising", "выкупы_руб", 1500, 1000, { text: "↑ +50,0%", sentiment: "good", trend: "up" }],
    ["a negative previous", "чистая_прибыль_руб", -50, -100, { text: "↑ +50,0%", sentiment: "good", trend: "up" }],
    ["a neutral key", "налог_руб", 200, 100, { text: "↑ +100,0%", sentiment: "neutral", trend: "up" }],
    ["both zero", "выкупы_руб", 0, 0, { text: "—", sentiment: "neutral", trend: "flat" }],
    ["unchanged", "выкупы_руб", 7, 7, { text: "0,0%", sentiment: "neutral", trend: "flat" }],
    ["an advertising cost rising", "cpo", 120, 100, { text: "↑ +20,0%", sentiment: "bad", trend: "up" }],
  ])("%s", (_case, key, current, previous, delta) => expect(metricDelta(key, current, previous)).toEqual(delta));

  it("has no delta without a previous value", () => {
    expect(metricDelta("выкупы_руб", 5, null)).toBeNull();
    expect(metricDelta("выкупы_руб", 5, undefined)).toBeNull();
  });
});
