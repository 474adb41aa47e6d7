// The geography bar chart's option: escaped names, clickable bars and its height.
import { describe, expect, it } from "vitest";
import { geoBarOption, geoChartHeight } from "../../../../src/pages/dashboard/patterns/geoBarChart";
import { distinctLabels, MONEY_AXIS_TICKS } from "../../../support/money_axis_ticks";

type ValueAxis = { xAxis: { minInterval?: number; axisLabel: { formatter: (value: number) => string } } };

describe("the chart options", () => {
  it("escapes names in tooltips and marks clickable bars", () => {
    const entry = { name: "<img src=x onerror=alert(1)>", orders_count: 1234, revenue: 1_500_000, share_pct: 42.25 };
    const option = geoBarOption([entry], "revenue", true) as unknown as {
      tooltip: { formatter: (p: unknown) => string };
      xAxis: { axisLabel: { formatter: (v: number) => string } };
      yAxis: { axisLabel: { formatter: (v: string) => string } };
    };
    const tooltip = option.tooltip.formatter({ dataIndex: 0 });
    expect(tooltip).toContain("<b>&lt;img src=x onerror=alert(1)&gt;</b>");
    expect(tooltip).not.toContain("<img");
    expect(tooltip).toContain("👆 Клик — раскрыть");
    expect(tooltip).toContain("Доля: 42,3%");
    expect([option.xAxis.axisLabel.formatter(1_500_000), option.xAxis.axisLabel.formatter(2500), option.yAxis.axisLabel.formatter("ЦФО")]).toEqual(["1,5M", "2,5K", "ЦФО ▸"]);
    expect([geoChartHeight(3), geoChartHeight(10)]).toEqual([220, 320]);
  });

  it.each(MONEY_AXIS_TICKS)("labels each tick of the revenue axis apart on %s", (_scale, ticks) => {
    const option = geoBarOption([], "revenue", false) as unknown as ValueAxis;
    expect(distinctLabels(ticks, option.xAxis.axisLabel.formatter)).toBe(ticks.length);
  });

  it("puts no tick between whole orders on the count axis", () => {
    const option = geoBarOption([], "count", false) as unknown as ValueAxis;
    expect([option.xAxis.minInterval, option.xAxis.axisLabel.formatter(1500)]).toEqual([1, "1\u00a0500"]);
  });
});
