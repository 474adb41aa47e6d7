// A small trend line without axes; fewer than two points draw nothing.
import { Show } from "solid-js";
import type { EChartsOption } from "echarts";
import EChart from "../../../shared/charts/EChart";

export const SPARK_COLORS = { income: "#059669", expense: "#DC2626", neutral: "#0891B2" } as const;

/** A smoothed line with a gradient fill from the colour at alpha 0x55 down to 0x00; null below two points. */
export function sparklineOption(points: number[], color: string): EChartsOption | null {
  if (points.length < 2) return null;
  return {
    animation: false,
    grid: { left: 0, right: 0, top: 2, bottom: 2 },
    xAxis: { type: "category", show: false, boundaryGap: false, data: points.map((_, index) => index) },
    yAxis: { type: "value", show: false, scale: true },
    tooltip: { show: false },
    series: [
      {
        type: "line",
        data: points,
        smooth: true,
        symbol: "none",
        lineStyle: { color, width: 1.5 },
        areaStyle: {
          color: {
            type: "linear",
            x: 0,
            y: 0,
            x2: 0,
            y2: 1,
            colorStops: [
              { offset: 0, color: `${color}55` },
              { offset: 1, color: `${color}00` },
            ],
          },
        },
      },
    ],
  };
}

export default function Sparkline(props: { points: number[]; color: string; height: number }) {
  const option = () => sparklineOption(props.points, props.color);
  return <Show when={option()}>{(shown) => <EChart option={shown()} height={props.height} />}</Show>;
}
