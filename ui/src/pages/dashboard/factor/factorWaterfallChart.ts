// The options of the profit bridge: an invisible base bar under each visible one lifts it to the
// running total (stacked regardless of sign, so bars below zero stay in place); totals start at 0.
import type { EChartsOption } from "echarts";
import { escapeMarkup } from "../../../shared/charts/charts";
import { thousandsLabel } from "../../../shared/charts/thousandsLabel";
import { money, type FactorStep } from "./factorSteps";

interface Bar {
  base: number;
  height: number;
  runningTotal: number;
}

/** Each bar's lower end and height; a delta moves the running total by its value. */
export function waterfallBars(steps: FactorStep[]): Bar[] {
  let total = 0;
  return steps.map((step) => {
    if (step.total) {
      total = step.value;
      return { base: Math.min(0, step.value), height: Math.abs(step.value), runningTotal: total };
    }
    const start = total;
    total += step.value;
    return { base: Math.min(start, total), height: Math.abs(step.value), runningTotal: total };
  });
}

export function factorWaterfallOption(steps: FactorStep[], clickable: string[]): EChartsOption | null {
  if (steps.length === 0) return null;
  const bars = waterfallBars(steps);
  const tooltip = (index: number) => {
    const step = steps[index];
    const sign = !step.total && step.value > 0 ? "+" : "";
    const lines = [`<b>${escapeMarkup(step.label)}</b>`, `${sign}${money(step.value)}`];
    if (!step.total) lines.push(`Итого: ${money(bars[index].runningTotal)}`);
    if (clickable.includes(step.key)) lines.push(step.hint ?? "👆 Клик — раскрыть детализацию");
    return lines.join("<br/>");
  };
  return {
    grid: { left: 70, right: 20, top: 36, bottom: 80 },
    xAxis: { type: "category", data: steps.map((step) => step.label), axisLabel: { rotate: 30, interval: 0 } },
    yAxis: { type: "value", axisLabel: { formatter: thousandsLabel } },
    tooltip: {
      trigger: "item",
      formatter: (params: unknown) => tooltip((params as { dataIndex: number }).dataIndex),
    },
    series: [
      { type: "bar", stack: "bridge", stackStrategy: "all", silent: true, itemStyle: { color: "transparent" }, data: bars.map((bar) => bar.base) },
      {
        type: "bar",
        stack: "bridge",
        stackStrategy: "all",
        barWidth: "55%",
        cursor: "default",
        data: steps.map((step, index) => ({
          value: bars[index].height,
          itemStyle: { color: step.color, borderRadius: step.value >= 0 ? [4, 4, 0, 0] : [0, 0, 4, 4] },
          cursor: clickable.includes(step.key) ? "pointer" : "default",
          label: {
            show: Math.abs(step.value) >= 1,
            position: step.value >= 0 ? "top" : "bottom",
            formatter: () => String(Math.round(step.value)),
          },
        })),
      },
    ],
  } as EChartsOption;
}
