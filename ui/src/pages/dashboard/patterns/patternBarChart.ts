// The options of one pattern chart (orders by hour, weekday or day of the month) and its labels.
import type { EChartsOption } from "echarts";
import { escapeMarkup } from "../../../shared/charts/charts";
import { formatCount } from "../../../shared/format";

export interface PatternBucket {
  orders_count: number;
  revenue: number;
}

export interface OrderStats {
  by_hour: (PatternBucket & { hour: number })[];
  by_weekday: PatternBucket[];
  by_day_of_month: (PatternBucket & { day: number })[];
}

export interface PatternData {
  labels: string[];
  counts: number[];
  revenues: number[];
}

export const WEEKDAYS = ["Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"];

/** Every hour of the day, those without an entry at 0. */
export function hourPattern(entries: OrderStats["by_hour"]): PatternData {
  const hours = Array.from({ length: 24 }, (_, hour) => entries.find((entry) => entry.hour === hour));
  return {
    labels: hours.map((_, hour) => `${String(hour).padStart(2, "0")}:00`),
    counts: hours.map((entry) => entry?.orders_count ?? 0),
    revenues: hours.map((entry) => entry?.revenue ?? 0),
  };
}

export const weekdayPattern = (entries: PatternBucket[]): PatternData => ({
  labels: entries.map((_, index) => WEEKDAYS[index] ?? String(index + 1)),
  counts: entries.map((entry) => entry.orders_count),
  revenues: entries.map((entry) => entry.revenue),
});

export const dayPattern = (entries: OrderStats["by_day_of_month"]): PatternData => ({
  labels: entries.map((entry) => String(entry.day)),
  counts: entries.map((entry) => entry.orders_count),
  revenues: entries.map((entry) => entry.revenue),
});

export const hasOrders = (data: PatternData): boolean => data.counts.some((count) => count > 0);

export function patternBarOption(data: PatternData): EChartsOption | null {
  if (data.labels.length === 0) return null;
  const rotated = data.labels.length > 12;
  return {
    grid: { left: 48, right: 20, top: 28, bottom: rotated ? 60 : 40 },
    xAxis: {
      type: "category",
      data: data.labels,
      axisLabel: rotated ? { rotate: 45, align: "right", hideOverlap: true } : {},
    },
    yAxis: { type: "value" },
    tooltip: {
      trigger: "item",
      formatter: (params: unknown) => {
        const index = (params as { dataIndex: number }).dataIndex;
        return [
          `<b>${escapeMarkup(data.labels[index])}</b>`,
          `Заказов: ${formatCount(data.counts[index])}`,
          `Выручка: ${formatCount(data.revenues[index])} ₽`,
        ].join("<br/>");
      },
    },
    series: [
      {
        type: "bar",
        name: "Заказов",
        data: data.counts,
        barMaxWidth: 28,
        itemStyle: { color: "#818cf8" },
        emphasis: { itemStyle: { color: "#6366f1" } },
      },
    ],
  };
}
