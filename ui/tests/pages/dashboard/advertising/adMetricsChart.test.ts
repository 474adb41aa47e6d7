// The advertising chart: small metrics on a right axis beside big ones, and tooltips by unit.
import { describe, expect, it } from "vitest";
import { adMetricsOption, adTooltipValue } from "../../../../src/pages/dashboard/advertising/adMetricsChart";
import { distinctLabels, MONEY_AXIS_TICKS } from "../../../support/money_axis_ticks";

type Axes = { yAxis: { axisLabel: { formatter: (value: number) => string } }[] };

describe("the campaign table and chart", () => {
  it("puts small metrics on a right axis beside big ones and formats tooltips by unit", () => {
    const option = adMetricsOption({ dates: ["2025-03-01"], series: { spend: [1], ctr: [2] } }, ["spend", "ctr"]) as { yAxis: unknown[]; series: { yAxisIndex: number }[]; grid: { right: number } };
    expect(option.yAxis).toHaveLength(2);
    expect(option.series.map((series) => series.yAxisIndex)).toEqual([0, 1]);
    expect(option.grid.right).toBe(60);
    expect(adMetricsOption({ dates: [], series: {} }, ["spend"])).toBeNull();
    expect([adTooltipValue(2.345, "%"), adTooltipValue(4, "x"), adTooltipValue(3.6, "шт"), adTooltipValue(10.25, "руб")]).toEqual(["2,3%", "4,0x", "4 шт", "10,3 ₽"]);
  });

  // Spend alone, spend beside the click cost, the click cost alone: every axis the money lands on.
  const layouts = [["spend"], ["spend", "cpc"], ["cpc"]];
  it.each(MONEY_AXIS_TICKS)("labels each tick of every axis apart on %s, thousands as K", (_scale, ticks) => {
    for (const metrics of layouts) {
      const option = adMetricsOption({ dates: ["2025-03-01"], series: {} }, metrics) as Axes;
      for (const axis of option.yAxis) expect(distinctLabels(ticks, axis.axisLabel.formatter)).toBe(ticks.length);
    }
    const [big, small] = (adMetricsOption({ dates: ["2025-03-01"], series: {} }, ["spend", "cpc"]) as Axes).yAxis;
    expect([big.axisLabel.formatter(1500), small.axisLabel.formatter(0.25), small.axisLabel.formatter(2000)]).toEqual(["1,5K", "0,25", "2K"]);
  });
});
