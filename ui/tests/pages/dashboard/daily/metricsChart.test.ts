// The metric chart's option: the marks of chart events, its axes, series and tooltips, and the one
// group of the tab's charts.
import { describe, expect, it } from "vitest";
import { conversionChartOption, conversionDays } from "../../../../src/pages/dashboard/daily/conversionChart";
import { heatData, heatMapOption } from "../../../../src/pages/dashboard/daily/heatMap";
import { mainChartSeries, metricsChartOption } from "../../../../src/pages/dashboard/daily/metricsChart";
import type { StockRow } from "../../../../src/pages/dashboard/types";
import { chartEventTypeColour, chartEventTypeLabel, type ChartEvent } from "../../../../src/shared/chartEventTypes";
import { conversionsAnswer, heatMapAnswer, seriesAnswer } from "../../../oracle/answers";
import { distinctLabels, MONEY_AXIS_TICKS } from "../../../support/money_axis_ticks";
import { metricRow } from "./rows";

const row = metricRow;

const event = (fields: Partial<ChartEvent>): ChartEvent => ({
  id: 1,
  date: "2025-03-05",
  event_type: "other",
  description: "",
  status: "completed",
  planned_date: null,
  executed_date: null,
  sku_ids: [],
  campaign_ids: [],
  ...fields,
});

const DATES = ["2025-03-04", "2025-03-05", "2025-03-06"];
const rows = DATES.flatMap((date) => [row(date, 111, "выкупы_руб", 1500), row(date, 222, "выкупы_руб", 500), row(date, 111, "drr_к_заказам_pct", 12.34)]);

type Loose = any;
const optionOf = (charted: string[], events: ChartEvent[] = [], skuId: number | null = null, stocks: StockRow[] = []): Loose =>
  metricsChartOption({ days: seriesAnswer(rows.filter((row) => skuId === null || row.product_id === skuId)), stocks, charted, skuId, events });
const marks = (option: Loose) => option.series[0].markLine?.data ?? [];

describe("event marks", () => {
  it.each([
    ["three completed events on one date: one mark labelled 3", [event({ event_type: "ad_start" }), event({ event_type: "task" }), event({})], null, "3", "#22c55e"],
    ["one price change: the first letter of its label", [event({ event_type: "price_change" })], null, "И", "#f59e0b"],
    ["an event for all SKUs draws with a SKU selected", [event({ sku_ids: [] })], 111, "Д", "#6b7280"],
    ["an event for the selected SKU draws", [event({ sku_ids: [111] })], 111, "Д", "#6b7280"],
  ])("%s", (_, events, skuId, label, colour) => {
    const drawn = marks(optionOf(["выкупы_руб", "drr_к_заказам_pct"], events, skuId));
    expect(drawn).toHaveLength(1);
    expect(drawn[0].xAxis).toBe("2025-03-05");
    expect(drawn[0].label.formatter).toBe(label);
    expect(drawn[0].lineStyle).toEqual({ type: "dashed", width: 1, opacity: 0.6, color: colour });
    expect(drawn[0].label.borderColor).toBe(colour);
  });

  it.each([
    ["in progress", event({ status: "in_progress" }), null],
    ["dated outside the chart", event({ date: "2025-04-01" }), null],
    ["for another SKU", event({ sku_ids: [222] }), 111],
  ])("an event %s draws nothing", (_, shown, skuId) => {
    expect(marks(optionOf(["выкупы_руб"], [shown], skuId))).toEqual([]);
  });

  it("belongs to the first series only, and its tooltip writes the description as text", () => {
    const option = optionOf(["выкупы_руб", "заказы_шт"], [event({ description: "<img src=x onerror=alert(1)>" })]);
    expect(option.series[1].markLine).toBeUndefined();
    const tooltip = option.series[0].markLine.tooltip.formatter({ data: { xAxis: "2025-03-05" } });
    expect(tooltip).toContain("&lt;img src=x onerror=alert(1)&gt;");
    expect(tooltip).not.toContain("<img");
  });

  it("labels an unknown type by its key in grey", () => {
    expect([chartEventTypeLabel("foo"), chartEventTypeColour("foo")]).toEqual(["foo", "#6b7280"]);
    expect(marks(optionOf(["выкупы_руб"], [event({ event_type: "foo" })]))[0].label.formatter).toBe("f");
  });
});

describe("axes and series", () => {
  it("labels the money axis's ticks with the decimals they need, thousands as K", () => {
    const money = optionOf(["выкупы_руб"]).yAxis[0].axisLabel.formatter;
    const cases: [number, string][] = [
      [0, "0"],
      [0.2, "0,2"],
      [0.1 + 0.2, "0,3"],
      [0.5, "0,5"],
      [1.35, "1,35"],
      [999, "999"],
      [1000, "1K"],
      [12_500, "12,5K"],
      [-2500, "-2,5K"],
    ];
    expect(cases.map(([tick]) => money(tick))).toEqual(cases.map(([, label]) => label));
  });

  it.each(MONEY_AXIS_TICKS)("labels each tick of the money axis apart on %s", (_scale, ticks) => {
    expect(distinctLabels(ticks, optionOf(["выкупы_руб"]).yAxis[0].axisLabel.formatter)).toBe(ticks.length);
  });

  it("puts money on the left and a percentage on a right axis", () => {
    const option = optionOf(["выкупы_руб", "drr_к_заказам_pct"]);
    expect(option.series.map((series: Loose) => [series.name, series.lineStyle.color, series.yAxisIndex, series.smooth])).toEqual([
      ["Выручка", "#6366f1", 0, true],
      ["DRR", "#8b5cf6", 1, true],
    ]);
    expect(option.yAxis.map((axis: Loose) => axis.position)).toEqual(["left", "right"]);
    expect(option.yAxis[0].axisLabel.formatter(1500)).toBe("1,5K");
    expect(option.yAxis[0].axisLabel.formatter(640.4)).toBe("640,4");
    expect(option.yAxis[1].axisLabel.formatter(12)).toBe("12,0%");
    expect(option.grid).toEqual({ left: 60, right: 60, top: 40, bottom: 30 });
  });

  it("puts a lone count on the left with a narrow right margin", () => {
    const option = optionOf(["заказы_шт"]);
    expect(option.yAxis).toHaveLength(1);
    expect(option.yAxis[0].position).toBe("left");
    expect(option.series[0].yAxisIndex).toBe(0);
    expect(option.grid.right).toBe(20);
    expect([option.yAxis[0].axisLabel.formatter(7), option.yAxis[0].axisLabel.formatter(2.25), option.yAxis[0].axisLabel.formatter(2500)]).toEqual(["7", "2,25", "2,5K"]);
  });

  it("draws a key outside the table under its own name in grey, as zeros", () => {
    const series = optionOf(["roi"]).series[0];
    expect([series.name, series.lineStyle.color, series.data]).toEqual(["roi", "#888", [0, 0, 0]]);
  });

  it("adds the stock rows of the chart period when stock is charted", () => {
    const stocks = [
      { date: "2025-03-04", nm_id: 111, product_name: "", stock_count: 5, stock_sum: 500 },
      { date: "2025-03-05", nm_id: 111, product_name: "", stock_count: 7, stock_sum: 700 },
      { date: "2025-03-05", nm_id: 222, product_name: "", stock_count: 1, stock_sum: 100 },
    ] as StockRow[];
    expect(optionOf(["остаток_шт"], [], null, stocks).series[0].data).toEqual([5, 8, 0]);
    expect(optionOf(["остаток_шт"], [], 111, stocks).series[0].data).toEqual([5, 7, 0]);
    expect(optionOf(["выкупы_руб"], [], null, stocks).xAxis.data).toEqual(DATES);
    expect(mainChartSeries(seriesAnswer([]), stocks.slice(0, 1), ["остаток_шт"], null)).toEqual({ dates: ["2025-03-04"], series: { остаток_шт: [5] } });
  });

  it("is cleared with nothing charted or no dates", () => {
    expect(optionOf([]).series).toEqual([]);
    expect((metricsChartOption({ days: seriesAnswer([]), stocks: [], charted: ["выкупы_руб"], skuId: null, events: [] }) as Loose).series).toEqual([]);
  });

  it("writes values in the axis tooltip by their key, then the events of the date", () => {
    const option = optionOf(["drr_к_заказам_pct", "выкупы_руб", "заказы_шт"], [event({ event_type: "restock", description: "Партия", sku_ids: [111, 222] })]);
    const text = option.tooltip.formatter([
      { axisValue: "2025-03-05", marker: "", seriesName: "DRR", value: 12.34, seriesIndex: 0 },
      { axisValue: "2025-03-05", marker: "", seriesName: "Выручка", value: 1234.56, seriesIndex: 1 },
      { axisValue: "2025-03-05", marker: "", seriesName: "Заказы шт", value: 7, seriesIndex: 2 },
    ]);
    expect(text).toContain("DRR: 12,3%");
    expect(text).toContain("Выручка: 1\u00a0234,6 ₽");
    expect(text).toContain("Заказы шт: 7 шт");
    expect(text).toContain("<b>Поставка товара</b> Партия SKU: 111, 222");
  });

  it("joins the charts of the tab in one group", () => {
    const map = heatMapAnswer(rows, "выкупы_руб");
    const heat = heatMapOption(heatData(map, map.cells, null), "row", "выкупы_руб");
    const conversion = conversionChartOption(conversionDays(conversionsAnswer([], null), seriesAnswer([])));
    expect([optionOf(["выкупы_руб"]).group, conversion.group, heat.group]).toEqual(["dashboardCharts", "dashboardCharts", "dashboardCharts"]);
  });
});
