// The options of the advertising metrics chart: "big" metrics on the left axis, "small" ones on a
// second axis (on the right when both kinds are charted), smooth lines, a tooltip by unit.
import type { EChartsOption } from "echarts";
import { escapeMarkup } from "../../../shared/charts/charts";
import { thousandsLabel } from "../../../shared/charts/thousandsLabel";
import { formatDecimal, formatPercent, formatUpToDecimals } from "../../../shared/format";
import type { AdSeries } from "./adTotals";

type Unit = "руб" | "шт" | "%" | "x" | "none";
interface AdMetricStyle {
  label: string;
  unit: Unit;
  big: boolean;
  color: string;
}

const STYLE_ROWS: [key: string, label: string, unit: Unit, big: boolean, color: string][] = [
  ["spend", "Рекл. расходы", "руб", true, "#ef4444"],
  ["revenue", "Рекл. выручка", "руб", true, "#22c55e"],
  ["orders", "Рекл. заказы", "шт", false, "#3b82f6"],
  ["views", "Показы", "шт", true, "#8b5cf6"],
  ["clicks", "Клики", "шт", false, "#f59e0b"],
  ["ctr", "Кликабельность (CTR)", "%", false, "#06b6d4"],
  ["cpc", "Стоимость клика (CPC)", "руб", false, "#ec4899"],
  ["cr", "Конверсия (CR)", "%", false, "#10b981"],
  ["roas", "Окупаемость (ROAS)", "x", false, "#f97316"],
  ["ad_profit", "Прибыль рекламы", "руб", true, "#14b8a6"],
  ["ad_share", "Доля заказов рекл.", "%", false, "#a855f7"],
  ["cpo", "Стоимость заказа (CPO)", "руб", false, "#0ea5e9"],
  ["cps", "Стоимость выкупа (CPS)", "руб", false, "#d946ef"],
  ["cpl", "Стоимость корзины (CPL)", "руб", false, "#84cc16"],
  ["rpm", "Доход/1000 показов", "руб", true, "#f43f5e"],
  ["c1000", "Корзин/1000 показов", "none", false, "#6366f1"],
  ["o1000", "Заказов/1000 показов", "none", false, "#2dd4bf"],
  ["drr", "Доля рекл. расходов (DRR)", "%", false, "#fb923c"],
];

const STYLES = new Map(STYLE_ROWS.map(([key, label, unit, big, color]) => [key, { label, unit, big, color }]));

/** A key not in the table keeps its own text, no unit, the left axis and "#888". */
export const adMetricStyle = (key: string): AdMetricStyle & { listed: boolean } => {
  const style = STYLES.get(key);
  return style ? { ...style, listed: true } : { label: key, unit: "none", big: true, color: "#888", listed: false };
};


export function adTooltipValue(value: number, unit: Unit): string {
  switch (unit) {
    case "%":
      return formatPercent(value);
    case "x":
      return `${formatDecimal(value, 1)}x`;
    case "шт":
      return `${formatDecimal(value, 0)} шт`;
    case "руб":
      return `${formatUpToDecimals(value)} ₽`;
    default:
      return formatUpToDecimals(value);
  }
}

export function adMetricsOption(data: AdSeries, metrics: string[]): EChartsOption | null {
  if (data.dates.length === 0 || metrics.length === 0) return null;
  const styles = metrics.map((key) => ({ key, ...adMetricStyle(key) }));
  const hasBig = styles.some((style) => style.big && style.listed);
  const hasSmall = styles.some((style) => !style.big);
  const both = hasBig && hasSmall;
  // Both axes label their ticks with the decimals that tell them apart, thousands as "K".
  const axisLabel = { formatter: thousandsLabel };
  const yAxis = both
    ? [
        { type: "value" as const, axisLabel },
        { type: "value" as const, position: "right" as const, axisLabel },
      ]
    : hasBig || hasSmall
      ? [{ type: "value" as const, axisLabel }]
      : [{ type: "value" as const }];
  return {
    legend: { data: styles.map((style) => style.label) },
    grid: { left: 60, right: both ? 60 : 20, top: 40, bottom: 30 },
    xAxis: { type: "category", data: data.dates },
    yAxis,
    tooltip: {
      trigger: "axis",
      formatter: (params: unknown) => {
        const list = (Array.isArray(params) ? params : [params]) as { axisValue: string; seriesIndex: number; marker: string; value: number }[];
        const lines = list.map((item) => {
          const style = styles[item.seriesIndex];
          return `${item.marker}${escapeMarkup(style.label)}: ${adTooltipValue(Number(item.value) || 0, style.unit)}`;
        });
        return [`<b>${escapeMarkup(String(list[0]?.axisValue ?? ""))}</b>`, ...lines].join("<br/>");
      },
    },
    series: styles.map((style) => ({
      type: "line" as const,
      name: style.label,
      smooth: true,
      lineStyle: { width: 2 },
      itemStyle: { color: style.color },
      yAxisIndex: both && !style.big ? 1 : 0,
      data: data.series[style.key] ?? [],
    })),
  };
}
