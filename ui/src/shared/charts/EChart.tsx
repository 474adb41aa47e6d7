// A thin host for one chart: draws the options it is given, follows its container's size and is
// disposed when it unmounts. The options come from the pure builders beside each chart.
import { createEffect, onCleanup, onMount } from "solid-js";
import type { EChartsOption } from "echarts";
import { nextFrame, nextTask } from "../tasks";
import { loadCharts } from "./charts";

/** A click on a data item: its index, its data and where the pointer was inside the chart. */
export interface ChartClick {
  dataIndex: number;
  seriesIndex: number;
  data: unknown;
  x: number;
  y: number;
}

// The charts' draws, one after another: each takes its options in a task of its own and is laid
// out and painted at the frame after it, before the next draw begins, so that no two charts are
// drawn in one task.
let turns: Promise<void> = Promise.resolve();
function inTurn(draw: () => void): void {
  turns = turns
    .then(async () => {
      await nextTask();
      draw();
      await nextFrame();
    })
    .catch((error: unknown) => console.error("A chart could not be drawn:", error));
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

  // The options replace the ones drawn before. The library takes them in now and lays out and
  // paints them at its next frame, so that a large chart is not drawn in one long task.
  const draw = (option: EChartsOption) => chart?.setOption(option, { notMerge: true, lazyUpdate: true });

  onMount(async () => {
    const library = await loadCharts();
    inTurn(() => !disposed && open(library));
  });

  const open = (library: Awaited<ReturnType<typeof loadCharts>>) => {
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
    draw(props.option);
    if (typeof ResizeObserver !== "undefined") {
      // The first observation reports the size the chart was just drawn at, in whole pixels there.
      observer = new ResizeObserver(([entry]) => {
        const { width, height } = entry.contentRect;
        if (chart && (Math.round(width) !== chart.getWidth?.() || Math.round(height) !== chart.getHeight?.())) chart.resize();
      });
      observer.observe(element);
    }
  };

  createEffect(() => {
    const option = props.option;
    if (chart) draw(option);
  });

  onCleanup(() => {
    disposed = true;
    observer?.disconnect();
    chart?.dispose();
  });

  return <div ref={element} class={props.class} data-testid="chart" style={{ height: `${props.height}px`, width: "100%" }} />;
}
