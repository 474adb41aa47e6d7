// The option of "Конверсии воронки": per chart date the three step conversions of the funnel.
import type { EChartsOption } from "echarts";
import { escapeMarkup } from "../../../shared/charts/charts";
import type { AnalyticsRow, MetricRow } from "../types";
import { DASHBOARD_CHART_GROUP } from "./chartText";

const percentOf = (part: number, whole: number) => (whole === 0 ? 0 : (part / whole) * 100);

export interface ConversionDays {
  dates: string[];
  viewToCart: number[];
  cartToOrder: number[];
  orderToBuyout: number[];
}

/** The selected-period funnel rows by business date; buyouts are the day's "выкупы_шт" of the chart rows. */
export function conversionDays(funnelRows: AnalyticsRow[], chartRows: MetricRow[], skuId: number | null): ConversionDays {
  const days = new Map<string, { open: number; cart: number; orders: number }>();
  for (const row of funnelRows) {
    if (row.period !== "selected" || (skuId !== null && row.nm_id !== skuId)) continue;
    const day = days.get(row.business_date) ?? { open: 0, cart: 0, orders: 0 };
    if (row.metric === "OpenCount") day.open += row.value ?? 0;
    else if (row.metric === "CartCount") day.cart += row.value ?? 0;
    else if (row.metric === "OrderCount") day.orders += row.value ?? 0;
    days.set(row.business_date, day);
  }
  const buyouts = new Map<string, number>();
  for (const row of chartRows) {
    if (row.metric !== "выкупы_шт" || (skuId !== null && row.product_id !== skuId)) continue;
    buyouts.set(row.date, (buyouts.get(row.date) ?? 0) + (row.value ?? 0));
  }
  const dates = [...days.keys()].sort();
  const of = (date: string) => days.get(date)!;
  return {
    dates,
    viewToCart: dates.map((date) => percentOf(of(date).cart, of(date).open)),
    cartToOrder: dates.map((date) => percentOf(of(date).orders, of(date).cart)),
    orderToBuyout: dates.map((date) => percentOf(buyouts.get(date) ?? 0, of(date).orders)),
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
    yAxis: { type: "value", axisLabel: { formatter: "{value}%" } },
    tooltip: {
      trigger: "axis",
      formatter: (raw: unknown) => {
        const params = raw as AxisParam[];
        const lines = params.map((param) => `${param.marker}${param.seriesName}: ${param.value.toFixed(1)}%`);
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
