// The index history chart's option.
import { describe, expect, it } from "vitest";
import { historyChart } from "../../../../src/pages/logistics/localization/historyChart";

describe("history chart", () => {
  it("spans 0.85 … 1.15 and lays both lines on the baseline when every value is 1.0", () => {
    const chart = historyChart([
      { computed_for_date: "2026-03-06", localization_index: 1, distribution_index: 1 },
      { computed_for_date: "2026-03-05", localization_index: 1, distribution_index: 1 },
    ]);
    expect([chart.min, chart.max].map((v) => v.toFixed(2))).toEqual(["0.85", "1.15"]);
    expect([...chart.il, ...chart.irp].every((p) => Math.abs(p.y - chart.baselineY) < 1e-9)).toBe(true);
    expect(chart.dateLabels.map((label) => label.text)).toEqual(["05.03", "06.03"]);
  });
});
