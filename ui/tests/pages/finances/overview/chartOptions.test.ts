// The overview's chart options.
import { describe, expect, it } from "vitest";
import { cashFlowOption, expenseStructureOption } from "../../../../src/pages/finances/overview/chartOptions";
import { distinctLabels, MONEY_AXIS_TICKS } from "../../../support/money_axis_ticks";
import { plain } from "../ledger_fixtures";

describe("overview charts", () => {
  it("stacks expenses below zero under bucket labels", () => {
    const option = cashFlowOption([{ bucket: "2025-03", income: 100, expense: 40, cumulative_balance: 60 }], "month") as {
      xAxis: { data: string[] };
      series: { name: string; data: number[] }[];
    };
    expect(option.xAxis.data).toEqual(["Мар 25"]);
    expect(option.series.map((series) => [series.name, series.data])).toEqual([
      ["Поступления", [100]],
      ["Списания", [-40]],
      ["Баланс", [60]],
    ]);
  });

  it("escapes names in tooltips", () => {
    const rows = [{ category_name: "<img src=x onerror=alert(1)>", amount: 300, percent: 100 }];
    const option = expenseStructureOption(rows, "Всего") as { tooltip: { formatter: (item: unknown) => string } };
    const text = plain(option.tooltip.formatter({ name: rows[0].category_name, value: 300 }));
    expect(text).toBe("&lt;img src=x onerror=alert(1)&gt;<br/>300 ₽ (100,0%)");
    const flow = cashFlowOption([], "month") as { tooltip: { formatter: (points: unknown) => string } };
    expect(flow.tooltip.formatter([{ axisValueLabel: "Мар 25", seriesName: "<b>", value: 5, marker: "" }])).toBe("Мар 25<br/>&lt;b&gt;: 5 ₽");
  });

  it.each(MONEY_AXIS_TICKS)("labels each tick of both money axes apart on %s", (_scale, ticks) => {
    const option = cashFlowOption([], "month") as { yAxis: { name: string; axisLabel: { formatter: (value: number) => string } }[] };
    expect(option.yAxis.map((axis) => axis.name)).toEqual(["Оборот, ₽", "Баланс, ₽"]);
    for (const axis of option.yAxis) expect(distinctLabels(ticks, axis.axisLabel.formatter)).toBe(ticks.length);
  });
});
