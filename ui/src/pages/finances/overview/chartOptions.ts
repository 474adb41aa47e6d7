// The overview's chart options, built from report rows; tooltips escape every name they show.
import type { EChartsOption } from "echarts";
import { bucketLabel } from "../shared/buckets";
import { escapeMarkup } from "../../../shared/charts/charts";
import { thousandsLabel } from "../../../shared/charts/thousandsLabel";
import { formatPercent } from "../../../shared/format";
import { wholeMoney } from "../shared/money";
import type { GroupBy } from "../shared/types";
import type { CategoryShare, TimeseriesRow } from "./types";

export const EXPENSE_PALETTE = ["#DC2626", "#F97316", "#EAB308", "#84CC16", "#22C55E", "#06B6D4", "#3B82F6", "#8B5CF6", "#78716C"];

interface AxisPoint {
  axisValueLabel?: string;
  seriesName?: string;
  marker?: string;
  value?: unknown;
}

function cashFlowTooltip(points: AxisPoint | AxisPoint[]): string {
  const list = Array.isArray(points) ? points : [points];
  const head = escapeMarkup(String(list[0]?.axisValueLabel ?? ""));
  const lines = list.map((point) => `${point.marker ?? ""}${escapeMarkup(String(point.seriesName))}: ${wholeMoney(Number(point.value))}`);
  return [head, ...lines].join("<br/>");
}

export function cashFlowOption(rows: TimeseriesRow[], groupBy: GroupBy): EChartsOption {
  return {
    legend: { top: 0, data: ["Поступления", "Списания", "Баланс"] },
    grid: { left: 56, right: 56, top: 40, bottom: 28 },
    tooltip: { trigger: "axis", formatter: cashFlowTooltip as never },
    xAxis: { type: "category", data: rows.map((row) => bucketLabel(row.bucket, groupBy)) },
    yAxis: [
      { type: "value", name: "Оборот, ₽", axisLabel: { formatter: thousandsLabel } },
      { type: "value", name: "Баланс, ₽", position: "right", splitLine: { show: false }, axisLabel: { formatter: thousandsLabel } },
    ],
    series: [
      { name: "Поступления", type: "bar", stack: "flow", barMaxWidth: 40, itemStyle: { color: "#059669" }, data: rows.map((row) => row.income) },
      { name: "Списания", type: "bar", stack: "flow", barMaxWidth: 40, itemStyle: { color: "#DC2626" }, data: rows.map((row) => -row.expense) },
      {
        name: "Баланс",
        type: "line",
        yAxisIndex: 1,
        smooth: true,
        symbol: "circle",
        symbolSize: 6,
        lineStyle: { color: "#0891B2", width: 2.5 },
        itemStyle: { color: "#0891B2" },
        data: rows.map((row) => row.cumulative_balance),
      },
    ],
  };
}

/** A slice's share of all amounts, one decimal; "0" when the sum is not positive. */
export function shareText(amount: number, sum: number): string {
  return sum > 0 ? formatPercent((amount / sum) * 100) : "0";
}

export function expenseStructureOption(rows: CategoryShare[], centerLabel: string, palette: string[] = EXPENSE_PALETTE): EChartsOption {
  const sum = rows.reduce((total, row) => total + row.amount, 0);
  const percents = new Map(rows.map((row) => [row.category_name, row.percent]));
  return {
    tooltip: {
      trigger: "item",
      formatter: ((item: { name: string; value: number }) =>
        `${escapeMarkup(item.name)}<br/>${wholeMoney(item.value)} (${shareText(item.value, sum)})`) as never,
    },
    legend: {
      orient: "vertical",
      right: 0,
      top: "middle",
      formatter: (name: string) => `${name}  ${Math.round(percents.get(name) ?? 0)}%`,
    },
    graphic: [{ type: "text", left: "38%", top: "middle", style: { text: centerLabel, fill: "#78716C", align: "center" } }],
    series: [
      {
        type: "pie",
        radius: ["55%", "80%"],
        center: ["38%", "50%"],
        label: { show: false },
        data: rows.map((row, index) => ({ name: row.category_name, value: row.amount, itemStyle: { color: palette[index % palette.length] } })),
      },
    ],
  };
}

/** "Всего", a line break and the sum in thousands: "Всего\n13K ₽". */
export const expenseCenterLabel = (rows: CategoryShare[]): string =>
  `Всего\n${Math.round(rows.reduce((total, row) => total + row.amount, 0) / 1000)}K ₽`;
