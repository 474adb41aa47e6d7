// @vitest-environment node
// The revenue waterfall as ECharts lays it out (rendered without a page): where each bar begins
// and ends on the value axis, for a period whose costs exceed its revenue.
import * as echarts from "echarts";
import { describe, expect, it } from "vitest";
import { waterfallOption, waterfallSteps } from "../../../../src/pages/dashboard/daily/waterfall";

/** Per category, its label and the span of its visible bar, lower end first. */
function drawnSpans(option: echarts.EChartsCoreOption): [string, number, number][] {
  const chart = echarts.init(null, null, { renderer: "svg", ssr: true, width: 800, height: 380 });
  chart.setOption(option);
  const visible = (chart as unknown as { getModel(): { getSeriesByIndex(i: number): { getData(): SeriesData } } })
    .getModel()
    .getSeriesByIndex(1)
    .getData();
  const labels = (option.xAxis as { data: string[] }).data;
  const valueAt = (y: number) => Math.round(chart.convertFromPixel({ gridIndex: 0 }, [0, y])[1]);
  const spans = labels.map((label, at): [string, number, number] => {
    const { y, height } = visible.getItemLayout(at);
    const [top, bottom] = [valueAt(y), valueAt(y + height)];
    return [label, Math.min(top, bottom), Math.max(top, bottom)];
  });
  chart.dispose();
  return spans;
}

interface SeriesData {
  getItemLayout(index: number): { y: number; height: number };
}

describe("revenue waterfall drawing", () => {
  it("draws a loss below zero: totals from 0 to their value, the storage step down from the running total", () => {
    const value = (key: string) => ({ выкупы_руб: 289, хранение_руб: -12647 })[key] ?? 0;
    const option = waterfallOption(waterfallSteps(value, false), value, false);
    expect(drawnSpans(option)).toEqual([
      ["Выручка", 0, 289],
      ["К перечислению", 0, 289],
      ["Хранение", -12358, 289],
      ["К оплате", -12358, 0],
      ["Чистая прибыль", -12358, 0],
    ]);
    const bars = (option.series as { data: { label?: { position: string; formatter: string } }[] }[])[1].data;
    expect(bars[2].label).toMatchObject({ position: "bottom", formatter: "-12647" });
  });
});
