// A thin host for one chart: draws the options it is given, follows its container's size and is
// disposed when it unmounts. The options come from the pure builders beside each chart.
import { createEffect, onCleanup, onMount } from "solid-js";
import type { EChartsOption } from "echarts";
import { loadCharts } from "./charts";

/** What a click on a chart element tells its handler. */
export interface ChartClick {
  dataIndex: number;
  name: string;
}

export default function EChart(props: { option: EChartsOption; height: number; class?: string; onClick?: (click: ChartClick) => void }) {
  let element!: HTMLDivElement;
  let chart: ReturnType<Awaited<ReturnType<typeof loadCharts>>["init"]> | undefined;
  let disposed = false;
  let observer: ResizeObserver | undefined;

  onMount(async () => {
    const library = await loadCharts();
    if (disposed) return;
    chart = library.init(element);
    chart.setOption(props.option, true);
    chart.on("click", (params) => props.onClick?.(params as unknown as ChartClick));
    if (typeof ResizeObserver !== "undefined") {
      observer = new ResizeObserver(() => chart?.resize());
      observer.observe(element);
    }
  });

  createEffect(() => {
    const option = props.option;
    chart?.setOption(option, true);
  });

  onCleanup(() => {
    disposed = true;
    observer?.disconnect();
    chart?.dispose();
  });

  return <div ref={element} class={props.class} data-testid="chart" style={{ height: `${props.height}px`, width: "100%" }} />;
}
