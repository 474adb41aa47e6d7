// The product × day heat map: the cell sums of one metric, scaled per product in row mode, its
// colour order, and the box a click on a cell opens.
import type { EChartsOption } from "echarts";
import type { HeatMapAnswer, HeatRange } from "../types";
import { DASHBOARD_CHART_GROUP } from "./chartText";

export const HEAT_METRICS: { key: string; label: string }[] = [
  { key: "чистая_прибыль_руб", label: "Прибыль, ₽" },
  { key: "выкупы_руб", label: "Выручка, ₽" },
  { key: "заказы_шт", label: "Заказы, шт" },
  { key: "выкупы_шт", label: "Выкупы, шт" },
  { key: "затраты_рекламу_руб", label: "Реклама, ₽" },
  { key: "логистика_общая_руб", label: "Логистика, ₽" },
  { key: "хранение_руб", label: "Хранение, ₽" },
];

export type HeatMode = "row" | "table";

/** Costs: low is good, so they run from green to red; every other metric the reverse. */
const COST_METRICS = new Set(["затраты_рекламу_руб", "логистика_общая_руб", "хранение_руб"]);
const LOW_TO_HIGH = ["#bbf7d0", "#fef9c3", "#fecaca"];

export const heatColours = (metric: string): string[] => (COST_METRICS.has(metric) ? LOW_TO_HIGH : [...LOW_TO_HIGH].reverse());

export interface HeatData {
  dates: string[];
  /** Every product of the map, in the order it draws them. */
  products: { id: number; name: string }[];
  /** values[product][date]: the metric's value, of the first `values.length` products read so far. */
  values: number[][];
  /** The smallest and largest value of the whole map, 0 and 0 before they are read. */
  min: number;
  max: number;
}

/** The map as read: its products with their names, the cells of the products read so far and its range once read. */
export function heatData(map: HeatMapAnswer, values: number[][], range: HeatRange | null): HeatData {
  return {
    dates: map.dates,
    products: map.products.map((id, index) => ({ id, name: map.names[index] ?? "" })),
    values,
    min: range?.min ?? 0,
    max: range?.max ?? 0,
  };
}

/** Whether the map draws the raw values, on the scale of the whole map's range: in table mode, or over one date. */
export const drawsOwnValues = (mode: HeatMode, dates: number): boolean => mode !== "row" || dates <= 1;

/** Row mode over several dates scales each product to 0..1 (0.5 when flat); otherwise the raw values. */
export function heatCells(data: HeatData, mode: HeatMode): { cells: number[][]; scaled: boolean } {
  if (drawsOwnValues(mode, data.dates.length)) return { cells: data.values, scaled: false };
  const cells = data.values.map((values) => {
    const { min, max } = valueRange(values);
    return values.map((value) => (max === min ? 0.5 : (value - min) / (max - min)));
  });
  return { cells, scaled: true };
}

/** Smallest and largest of many values (0 and 0 for none), without spreading them as arguments. */
function valueRange(values: number[]): { min: number; max: number } {
  if (values.length === 0) return { min: 0, max: 0 };
  return values.reduce((range, value) => ({ min: Math.min(range.min, value), max: Math.max(range.max, value) }), {
    min: values[0],
    max: values[0],
  });
}

export const heatHeight = (products: number): number => Math.max(250, products * 24 + 80);

export function heatMapOption(data: HeatData, mode: HeatMode, metric: string): EChartsOption & { group: string } {
  const { cells, scaled } = heatCells(data, mode);
  const range = { min: data.min, max: data.max };
  const points = cells.flatMap((values, product) => values.map((value, date) => [date, product, value]));
  return {
    group: DASHBOARD_CHART_GROUP,
    tooltip: { show: false },
    grid: { left: 90, right: 20, top: 10, bottom: 70 },
    xAxis: { type: "category", data: data.dates.map((date) => date.slice(5)), axisLabel: { rotate: 45 } },
    yAxis: { type: "category", inverse: true, data: data.products.slice(0, data.values.length).map((product) => String(product.id)) },
    visualMap: {
      min: scaled ? 0 : range.min,
      max: scaled ? 1 : range.max,
      calculable: false,
      orient: "horizontal",
      left: "center",
      bottom: 0,
      inRange: { color: heatColours(metric) },
      ...(scaled ? { formatter: (value: unknown) => `${Math.round(Number(value) * 100)}%` } : {}),
    },
    // Past a thousand cells the map is painted two hundred cells a frame, not in one long task.
    series: [{ type: "heatmap", data: points, progressive: 200, progressiveThreshold: 1000 }],
  } as EChartsOption & { group: string };
}

/** The unit suffix of the click box. */
export function heatSuffix(metric: string): string {
  if (metric.includes("_шт")) {
    if (metric.startsWith("заказы")) return "зак.";
    if (metric.startsWith("выкупы")) return "вык.";
    return "шт";
  }
  return metric.includes("_руб") ? "₽" : "";
}

export interface HeatBox {
  date: string;
  lines: { text: string; bold: boolean }[];
}

/** The click box of a cell: under its date, every product's value that day (`day`), the clicked one bold. */
export function heatBox(data: HeatData, metric: string, dateIndex: number, productIndex: number, day: number[]): HeatBox {
  const suffix = heatSuffix(metric);
  return {
    date: data.dates[dateIndex],
    lines: data.products.map((product, index) => ({
      text: `${product.name} (${product.id}): ${Math.round(day[index] ?? 0)}${suffix ? ` ${suffix}` : ""}`,
      bold: index === productIndex,
    })),
  };
}

/** Where the box opens: right of the click, kept 220 px from the right edge, not above the top. */
export const heatBoxPosition = (x: number, y: number, width: number) => ({ left: Math.min(x + 12, width - 220), top: Math.max(0, y - 20) });

/** A second click within 5 px of the first closes the box. */
export const sameSpot = (a: { x: number; y: number } | null, b: { x: number; y: number }): boolean =>
  a !== null && Math.abs(a.x - b.x) <= 5 && Math.abs(a.y - b.y) <= 5;
