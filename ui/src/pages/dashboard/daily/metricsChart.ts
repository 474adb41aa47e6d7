// The option of "Динамика метрик": the charted keys over the chart dates, money on the left axis,
// everything else on a second axis, and the merchant's completed events as dashed marks.
import type { EChartsOption } from "echarts";
import { chartEventTypeColour, chartEventTypeLabel, type ChartEvent } from "../../../shared/chartEventTypes";
import { escapeMarkup } from "../../../shared/charts/charts";
import { thousandsLabel } from "../../../shared/charts/thousandsLabel";
import { formatPercent } from "../../../shared/format";
import { isPercentMetric, metricSeries, type MetricSeries } from "../aggregate";
import type { DaySeries, StockDays } from "../types";
import { DASHBOARD_CHART_GROUP, valueByKey } from "./chartText";

const SERIES_LOOK: Record<string, [label: string, colour: string]> = {
  выкупы_руб: ["Выручка", "#6366f1"],
  чистая_прибыль_руб: ["Чистая прибыль", "#22c55e"],
  валовая_прибыль_руб: ["Валовая прибыль", "#10b981"],
  "маржинальность_валовая_(без рекламы)_pct": ["Валовая рент.", "#f59e0b"],
  "рентабельность_чистая_(чистая, с учетом рекламы)_pct": ["Чистая рент.", "#ef4444"],
  drr_к_заказам_pct: ["DRR", "#8b5cf6"],
  заказы_шт: ["Заказы шт", "#3b82f6"],
  заказы_руб: ["Заказы ₽", "#818cf8"],
  выкупы_шт: ["Выкупы шт", "#10b981"],
  остаток_шт: ["Остатки шт", "#6b7280"],
  остаток_руб: ["Остатки ₽", "#4b5563"],
  комиссия_факт_руб: ["Комиссия WB", "#f97316"],
  вознаграждение_вв_руб: ["Вознаграждение ВВ (справ.)", "#ea580c"],
  ндс_вв_руб: ["НДС ВВ (справ.)", "#fb923c"],
  эквайринг_руб: ["Эквайринг (справ.)", "#fbbf24"],
  возмещение_пвз_руб: ["Возмещение ПВЗ (справ.)", "#16a34a"],
  прочие_удержания_руб: ["Прочие (справ.)", "#a16207"],
  логистика_общая_руб: ["Логистика", "#ec4899"],
  логистика_прямая_руб: ["Логистика (прямая)", "#f472b6"],
  логистика_обратная_руб: ["Логистика (обратная)", "#be185d"],
  возмещение_логистики_руб: ["Возмещение логистики", "#888"],
  хранение_руб: ["Хранение", "#a855f7"],
  приёмка_руб: ["Приёмка", "#c084fc"],
  удержания_руб: ["Удержания", "#b45309"],
  спп_руб: ["СПП (справочно)", "#06b6d4"],
  штрафы_руб: ["Штрафы", "#dc2626"],
  компенсации_руб: ["Компенсации", "#059669"],
  к_оплате_руб: ["К перечислению", "#0284c7"],
  себестоимость_товара_руб: ["Себестоимость", "#78716c"],
  налог_руб: ["Налог", "#854d0e"],
  затраты_рекламу_руб: ["Реклама", "#e11d48"],
  возвраты_руб: ["Возвраты ₽", "#b91c1c"],
  возвраты_шт: ["Возвраты шт", "#991b1b"],
};

/** The label and colour of a charted key; a key outside the table is its own text in grey. */
export const seriesLook = (key: string): { label: string; colour: string } => {
  const look = SERIES_LOOK[key];
  return look ? { label: look[0], colour: look[1] } : { label: key, colour: "#888" };
};

const STOCK_KEYS = { остаток_шт: "stock_count", остаток_руб: "stock_sum" } as const;

/**
 * The charted keys' values per date: the chart period's days, and with a charted stock key the
 * stock's days too (under the SKU filter), each stock key adding that date's stock figure.
 */
export function mainChartSeries(days: DaySeries, stocks: StockDays, charted: string[]): MetricSeries {
  const stockKeys = Object.entries(STOCK_KEYS).filter(([metric]) => charted.includes(metric));
  const base = metricSeries(days, charted);
  if (stockKeys.length === 0 || stocks.dates.length === 0) return base;
  const dates = [...new Set([...days.dates, ...stocks.dates])].sort();
  const places = new Map(days.dates.map((date, index) => [date, index]));
  const series: Record<string, number[]> = {};
  for (const metric of charted) {
    const values = base.series[metric];
    series[metric] = dates.map((date) => {
      const place = places.get(date);
      return place === undefined ? 0 : values[place];
    });
  }
  const at = new Map(dates.map((date, index) => [date, index]));
  for (const [metric, field] of stockKeys) {
    stocks.dates.forEach((date, index) => (series[metric][at.get(date)!] += stocks[field][index]));
  }
  return { dates, series };
}

/** The completed events on the chart dates that apply to the SKU filter, by date in input order. */
export function eventsByDate(events: ChartEvent[], dates: string[], skuId: number | null): Map<string, ChartEvent[]> {
  const shown = new Set(dates);
  const byDate = new Map<string, ChartEvent[]>();
  for (const event of events) {
    if (event.status !== "completed" || !shown.has(event.date)) continue;
    if (skuId !== null && event.sku_ids.length > 0 && !event.sku_ids.includes(skuId)) continue;
    byDate.set(event.date, [...(byDate.get(event.date) ?? []), event]);
  }
  return byDate;
}

const dot = (colour: string) =>
  `<span style="display:inline-block;width:8px;height:8px;border-radius:50%;background:${colour};margin-right:4px"></span>`;

function eventMarkTooltip(date: string, events: ChartEvent[]): string {
  const lines = events.map((event) => {
    const description = event.description ? ` <span style="color:#888">${escapeMarkup(event.description)}</span>` : "";
    return `${dot(chartEventTypeColour(event.event_type))}${escapeMarkup(chartEventTypeLabel(event.event_type))}${description}`;
  });
  return [`<b>${escapeMarkup(date)}</b>`, ...lines].join("<br/>");
}

function eventAxisLines(events: ChartEvent[]): string[] {
  if (events.length === 0) return [];
  return [
    '<hr style="margin:4px 0;border:none;border-top:1px solid #ddd"/>',
    ...events.map((event) => {
      const description = event.description ? ` ${escapeMarkup(event.description)}` : "";
      const skus = event.sku_ids.length ? ` SKU: ${event.sku_ids.join(", ")}` : "";
      return `${dot(chartEventTypeColour(event.event_type))}<b>${escapeMarkup(chartEventTypeLabel(event.event_type))}</b>${description}${skus}`;
    }),
  ];
}

function eventMarks(byDate: Map<string, ChartEvent[]>) {
  return [...byDate].map(([date, events]) => {
    const colour = chartEventTypeColour(events[0].event_type);
    return {
      xAxis: date,
      lineStyle: { type: "dashed" as const, width: 1, opacity: 0.6, color: colour },
      label: {
        show: true,
        position: "start" as const,
        formatter: events.length > 1 ? String(events.length) : chartEventTypeLabel(events[0].event_type).charAt(0),
        fontSize: 9,
        backgroundColor: "#fff",
        borderColor: colour,
        borderWidth: 1,
        borderRadius: 8,
        padding: [1, 4],
      },
    };
  });
}

/** The labels of the non-money axis: percents with one decimal, else as the money axis writes them. */
function otherAxisLabel(allPercent: boolean) {
  return (value: number) => (allPercent ? formatPercent(value) : thousandsLabel(value));
}

export interface MetricsChartInputs {
  days: DaySeries;
  /** The chart period's stock under the SKU filter. */
  stocks: StockDays;
  charted: string[];
  skuId: number | null;
  events: ChartEvent[];
}

type AxisParam = { axisValue: string; marker: string; seriesName: string; value: number; seriesIndex: number };

export function metricsChartOption(inputs: MetricsChartInputs): EChartsOption & { group: string } {
  const { dates, series } = mainChartSeries(inputs.days, inputs.stocks, inputs.charted);
  if (inputs.charted.length === 0 || dates.length === 0) return { group: DASHBOARD_CHART_GROUP, series: [] };

  const money = inputs.charted.filter((key) => key.includes("_руб"));
  const other = inputs.charted.filter((key) => !key.includes("_руб"));
  const twoAxes = money.length > 0 && other.length > 0;
  const axisOf = (key: string) => (twoAxes && !key.includes("_руб") ? 1 : 0);
  const yAxis = [
    ...(money.length ? [{ type: "value" as const, position: "left" as const, axisLabel: { formatter: thousandsLabel } }] : []),
    ...(other.length
      ? [{ type: "value" as const, position: (twoAxes ? "right" : "left") as "left" | "right", axisLabel: { formatter: otherAxisLabel(other.every(isPercentMetric)) } }]
      : []),
  ];
  const byDate = eventsByDate(inputs.events, dates, inputs.skuId);

  return {
    group: DASHBOARD_CHART_GROUP,
    legend: { top: 0 },
    grid: { left: 60, right: twoAxes ? 60 : 20, top: 40, bottom: 30 },
    xAxis: { type: "category", data: dates },
    yAxis,
    tooltip: {
      trigger: "axis",
      formatter: (raw: unknown) => {
        const params = raw as AxisParam[];
        const date = params[0]?.axisValue ?? "";
        const lines = params.map(
          (param) => `${param.marker}${escapeMarkup(param.seriesName)}: ${valueByKey(inputs.charted[param.seriesIndex], param.value)}`,
        );
        return [`<b>${escapeMarkup(date)}</b>`, ...lines, ...eventAxisLines(byDate.get(date) ?? [])].join("<br/>");
      },
    },
    series: inputs.charted.map((key, index) => {
      const look = seriesLook(key);
      return {
        type: "line" as const,
        name: look.label,
        smooth: true,
        yAxisIndex: axisOf(key),
        lineStyle: { width: 2, color: look.colour },
        itemStyle: { color: look.colour },
        data: series[key],
        ...(index === 0 && byDate.size
          ? {
              markLine: {
                symbol: "none",
                silent: false,
                data: eventMarks(byDate),
                tooltip: {
                  formatter: (params: unknown) => {
                    const date = String((params as { data: { xAxis: string } }).data.xAxis);
                    return eventMarkTooltip(date, byDate.get(date) ?? []);
                  },
                },
              },
            }
          : {}),
      };
    }),
  } as EChartsOption & { group: string };
}
