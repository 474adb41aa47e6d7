// The option of "Конверсии воронки": per chart date the three step conversions of the funnel.
import type { EChartsOption } from "echarts";
import { escapeMarkup } from "../../../shared/charts/charts";
import { thousandsLabel } from "../../../shared/charts/thousandsLabel";
import { formatPercent } from "../../../shared/format";
import type { DaySeries, FunnelDays } from "../types";
import { DASHBOARD_CHART_GROUP } from "./chartText";

const percentOf = (part: number, whole: number) => (whole === 0 ? 0 : (part / whole) * 100);

export interface ConversionDays {
  dates: string[];
  viewToCart: number[];
  cartToOrder: number[];
  orderToBuyout: number[];
}

/** The selected funnel's days; buyouts are the day's "выкупы_шт" of the chart period's metrics. */
export function conversionDays(funnel: FunnelDays, chartDays: DaySeries): ConversionDays {
  const buyoutsOf = new Map<string, number>();
  const buyouts = chartDays.sums["выкупы_шт"] ?? [];
  chartDays.dates.forEach((date, index) => buyoutsOf.set(date, buyouts[index] ?? 0));
  return {
    dates: funnel.dates,
    viewToCart: funnel.dates.map((_, index) => percentOf(funnel.cart[index], funnel.views[index])),
    cartToOrder: funnel.dates.map((_, index) => percentOf(funnel.orders[index], funnel.cart[index])),
    orderToBuyout: funnel.dates.map((date, index) => percentOf(buyoutsOf.get(date) ?? 0, funnel.orders[index])),
  };
}

const SERIES = [
  ["Просмотр → Корзина", "#3b82f6", "viewToCart"],
  ["Корзина → Заказ", "#f59e0b", "cartToOrder"],
  ["Заказ → Выкуп", "#22c55e", "orderToBuyout"],
] as const;

type AxisParam = { axisValue: string; marker: string; seriesName: string; value: number };

export function conversionChartOption(days: ConversionDays): EChartsOption & { group: string } {
  if (days.dates.length === 0) return { group: DASHBOARD_CHART_GROUP, series: [] };
  return {
    group: DASHBOARD_CHART_GROUP,
    legend: { top: 0 },
    grid: { left: 50, right: 20, top: 40, bottom: 30 },
    xAxis: { type: "category", data: days.dates },
    yAxis: { type: "value", axisLabel: { formatter: (value: number) => `${thousandsLabel(value)}%` } },
    tooltip: {
      trigger: "axis",
      formatter: (raw: unknown) => {
        const params = raw as AxisParam[];
        const lines = params.map((param) => `${param.marker}${param.seriesName}: ${formatPercent(param.value)}`);
        return [`<b>${escapeMarkup(params[0]?.axisValue ?? "")}</b>`, ...lines].join("<br/>");
      },
    },
    series: SERIES.map(([name, colour, field]) => ({
      type: "line" as const,
      name,
      smooth: true,
      lineStyle: { width: 2, color: colour },
      itemStyle: { color: colour },
      data: days[field],
    })),
  };
}
