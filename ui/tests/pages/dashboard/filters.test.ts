// The dashboard's periods: the presets, the preceding period, and the chart and sparkline spans.
import { describe, expect, it } from "vitest";
import { chartPeriod, precedingPeriod, presetRange, sparklinePeriod } from "../../../src/pages/dashboard/filters";

describe("periods", () => {
  const yesterday = "2025-03-15";

  it.each([
    ["1d", { from: "2025-03-15", to: "2025-03-15" }],
    ["7d", { from: "2025-03-09", to: "2025-03-15" }],
    ["30d", { from: "2025-02-14", to: "2025-03-15" }],
    ["month", { from: "2025-03-01", to: "2025-03-15" }],
    ["custom", null],
  ] as const)("preset %s", (preset, range) => expect(presetRange(preset, yesterday)).toEqual(range));

  it.each([
    ["an empty table", { min: "", max: "" }, { from: "2025-02-15", to: "2025-03-16" }],
    ["data from 10 days ago", { min: "2025-03-06", max: "2025-03-15" }, { from: "2025-03-06", to: "2025-03-15" }],
    ["older data", { min: "2024-01-01", max: "2025-03-15" }, { from: "2025-02-15", to: "2025-03-15" }],
  ])("the chart period of %s", (_case, range, period) => expect(chartPeriod(range, "2025-03-16")).toEqual(period));

  it.each([
    [{ from: "2024-03-10", to: "2024-03-16" }, { from: "2024-03-03", to: "2024-03-09" }],
    [{ from: "2024-03-10", to: "2024-03-10" }, { from: "2024-03-09", to: "2024-03-09" }],
    [{ from: "2024-03-01", to: "2024-03-31" }, { from: "2024-01-30", to: "2024-02-29" }],
  ])("the period before %j is %j", (period, before) => expect(precedingPeriod(period)).toEqual(before));

  it("covers 42 days for the sparklines", () => expect(sparklinePeriod("2025-03-16")).toEqual({ from: "2025-02-02", to: "2025-03-15" }));
});
