// The overview cards' changes against the preceding period.
import { describe, expect, it } from "vitest";
import { kpiDelta } from "../../../../src/pages/finances/overview/kpi";

describe("KPI deltas", () => {
  it.each([
    [100, 0.005, false, null],
    [100, null, false, null],
    [80, 100, true, { text: "▼ -20,0%", good: true }],
    [120, 100, true, { text: "▲ +20,0%", good: false }],
    [100, 100, false, { text: "▲ +0,0%", good: true }],
    [-50, -100, false, { text: "▲ +50,0%", good: true }],
  ])("%s against %s (inverted %s)", (value, previous, inverted, delta) => expect(kpiDelta(value, previous, inverted)).toEqual(delta));
});
