// A thin host for one chart: draws the options it is given, follows its container's size and is
// disposed when it unmounts. The options come from the pure builders beside each chart.
import { createEffect, onCleanup, onMount } from "solid-js";
import type { EChartsOption } from "echarts";
import { loadCharts } from "./charts";

/** A click on a data item: its index, its data and where the pointer was inside the chart. */
export interface ChartClick {
  dataIndex: number;
  seriesIndex: number;
  data: unknown;
  x: number;
  y: number;
}

/** Resolves in a task of its own, after the tasks already queued. */
function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

export default function EChart(props: {
  option: EChartsOption & { group?: string };
  height: number;
  class?: string;
  onItemClick?: (click: ChartClick) => void;
}) {
  let element!: HTMLDivElement;
  let chart: ReturnType<Awaited<ReturnType<typeof loadCharts>>["init"]> | undefined;
  let disposed = false;
  let observer: ResizeObserver | undefined;

  onMount(async () => {
    const library = await loadCharts();
    // Each chart is drawn in a task of its own: a page of charts does not hold the page at once.
    await nextTask();
    if (disposed) return;
    chart = library.init(element);
    // Charts of one group move their axis pointers together.
    if (props.option.group) {
      chart.group = props.option.group;
      library.connect(props.option.group);
    }
    chart.on?.("click", (params: { dataIndex: number; seriesIndex?: number; data: unknown; event?: { offsetX: number; offsetY: number } }) =>
      props.onItemClick?.({
        dataIndex: params.dataIndex,
        seriesIndex: params.seriesIndex ?? 0,
        data: params.data,
        x: params.event?.offsetX ?? 0,
        y: params.event?.offsetY ?? 0,
      }),
    );
    chart.setOption(props.option, true);
    if (typeof ResizeObserver !== "undefined") {
      // The first observation reports the size the chart was just drawn at, in whole pixels there.
      observer = new ResizeObserver(([entry]) => {
        const { width, height } = entry.contentRect;
        if (chart && (Math.round(width) !== chart.getWidth?.() || Math.round(height) !== chart.getHeight?.())) chart.resize();
      });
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
