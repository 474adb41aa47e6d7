// The options of a geography chart: horizontal bars of buckets or warehouses, the first on top,
// by revenue or by order count, with each entry's share at the bar's end.
import type { EChartsOption } from "echarts";
import { escapeMarkup } from "../../../shared/charts/charts";
import { millionsLabel } from "../../../shared/charts/thousandsLabel";
import { formatCount, formatPercent } from "../../../shared/format";

export interface GeoEntry {
  name: string;
  orders_count: number;
  revenue: number;
  share_pct: number;
}

export interface GeoResult {
  buckets: GeoEntry[];
  total_buckets: number;
  has_children: boolean;
  warehouses: GeoEntry[];
  total_warehouses: number;
}

export type GeoMode = "revenue" | "count";

export const geoChartHeight = (entries: number): number => Math.max(220, entries * 32);

export function geoBarOption(entries: GeoEntry[], mode: GeoMode, clickable: boolean): EChartsOption {
  const value = (entry: GeoEntry) => (mode === "revenue" ? entry.revenue : entry.orders_count);
  const [color, highlight] = mode === "revenue" ? ["#22c55e", "#16a34a"] : ["#60a5fa", "#3b82f6"];
  return {
    grid: { left: 160, right: 60, top: 8, bottom: 28 },
    yAxis: {
      type: "category",
      inverse: true,
      data: entries.map((entry) => entry.name),
      axisLabel: { width: 150, overflow: "truncate", formatter: (name: string) => (clickable ? `${name} ▸` : name) },
    },
    // Orders come whole, so the count axis has no ticks between them.
    xAxis:
      mode === "revenue"
        ? { type: "value", axisLabel: { formatter: millionsLabel } }
        : { type: "value", minInterval: 1, axisLabel: { formatter: (v: number) => formatCount(v) } },
    tooltip: {
      trigger: "item",
      formatter: (params: unknown) => {
        const entry = entries[(params as { dataIndex: number }).dataIndex];
        const lines = [
          `<b>${escapeMarkup(entry.name)}</b>`,
          `Заказов: ${formatCount(entry.orders_count)}`,
          `Выручка: ${formatCount(entry.revenue)} ₽`,
          `Доля: ${formatPercent(entry.share_pct)}`,
        ];
        if (clickable) lines.push("👆 Клик — раскрыть");
        return lines.join("<br/>");
      },
    },
    series: [
      {
        type: "bar",
        data: entries.map(value),
        barMaxWidth: 22,
        cursor: clickable ? "pointer" : "default",
        itemStyle: { color, borderRadius: [0, 4, 4, 0] },
        emphasis: { itemStyle: { color: highlight } },
        label: { show: true, position: "right", formatter: (params: { dataIndex: number }) => formatPercent(entries[params.dataIndex].share_pct) },
      },
    ],
  } as EChartsOption;
}
