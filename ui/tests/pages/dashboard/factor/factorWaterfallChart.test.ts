// The profit bridge's chart: bars stacked on the running total, signed money and the tooltip.
import { describe, expect, it } from "vitest";
import { factorSteps, signedMoney } from "../../../../src/pages/dashboard/factor/factorSteps";
import { factorWaterfallOption, waterfallBars } from "../../../../src/pages/dashboard/factor/factorWaterfallChart";
import { distinctLabels, MONEY_AXIS_TICKS } from "../../../support/money_axis_ticks";
import { factor, factorResult } from "./fixtures";

describe("the profit bridge", () => {
  it("stacks deltas on the running total and writes signed money with U+2212", () => {
    expect(waterfallBars(factorSteps(factorResult, false)).map((bar) => [bar.base, bar.height])).toEqual([
      [0, 1000],
      [1000, 800],
      [1499.6, 300.4],
      [0, 1500],
    ]);
    expect([signedMoney(-1500), signedMoney(2500.4), signedMoney(0)]).toEqual(["\u22121\u00a0500 ₽", "+2\u00a0500 ₽", "0 ₽"]);
    expect(factorWaterfallOption([], [])).toBeNull();
  });

  it("escapes step names in the tooltip and shows the click hint of clickable steps", () => {
    const steps = factorSteps({ ...factorResult, factors: [factor("x", "<img src=x onerror=alert(1)>", 10)] }, false);
    const option = factorWaterfallOption(steps, ["x"]) as { tooltip: { formatter: (params: unknown) => string } };
    const text = option.tooltip.formatter({ dataIndex: 1 });
    expect(text).toContain("&lt;img src=x onerror=alert(1)&gt;");
    expect(text).toContain("Итого: 1\u00a0010 ₽");
    expect(text).toContain("👆 Клик — раскрыть детализацию");
  });

  it.each(MONEY_AXIS_TICKS)("labels each tick of the money axis apart on %s", (_scale, ticks) => {
    const option = factorWaterfallOption(factorSteps(factorResult, false), []) as { yAxis: { axisLabel: { formatter: (value: number) => string } } };
    expect(distinctLabels(ticks, option.yAxis.axisLabel.formatter)).toBe(ticks.length);
    expect([option.yAxis.axisLabel.formatter(-1500), option.yAxis.axisLabel.formatter(0.5)]).toEqual(["-1,5K", "0,5"]);
  });
});
