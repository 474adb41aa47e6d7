// "Тепловая карта": one metric per product and day of the chart period, the products that weigh
// most first and the rest read as the map scrolls into view; a click on a cell lists every
// product's value that day.
import { createEffect, createMemo, createSignal, For, on, onCleanup, Show } from "solid-js";
import EChart, { type ChartClick } from "../../../shared/charts/EChart";
import { useDashboard } from "../context";
import { drawsOwnValues, HEAT_METRICS, heatBox, heatBoxPosition, heatData, heatHeight, heatMapOption, sameSpot, type HeatBox } from "./heatMap";
import styles from "./Daily.module.css";

export default function MetricHeatMap() {
  const { state, loads } = useDashboard();
  const [metric, setMetric] = state.tabs.daily.heatMetric;
  const [mode, setMode] = state.tabs.daily.heatMode;
  const [box, setBox] = createSignal<{ at: { x: number; y: number }; place: { left: number; top: number }; content: HeatBox } | null>(null);
  const data = createMemo(() => {
    const heat = state.heat();
    return heat ? heatData(heat.map, heat.cells, heat.range) : heatData({ period_has_rows: false, dates: [], products: [], names: [], cells: [] }, [], null);
  });
  // A map drawn in its own values waits for the whole map's range; until it comes the map drawn before stays.
  const option = createMemo<ReturnType<typeof heatMapOption> | undefined>((drawn) =>
    drawsOwnValues(mode(), data().dates.length) && !state.heat()?.range ? drawn : heatMapOption(data(), mode(), metric()),
  );
  let area!: HTMLDivElement;

  createEffect(on(data, () => setBox(null), { defer: true }));

  const click = (event: ChartClick) => {
    const at = { x: event.x, y: event.y };
    if (sameSpot(box()?.at ?? null, at)) {
      setBox(null);
      return;
    }
    const [dateIndex, productIndex] = event.data as [number, number, number];
    const shown = data();
    void loads.heatDay(shown.dates[dateIndex]).then((day) => {
      if (day === null || data() !== shown) return;
      setBox({ at, place: heatBoxPosition(at.x, at.y, area.clientWidth), content: heatBox(shown, metric(), dateIndex, productIndex, day) });
    });
  };

  /** The next products are read once the map's end comes into view. */
  const watchEnd = (end: HTMLDivElement) => {
    if (typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting)) void loads.heatMore();
    });
    observer.observe(end);
    onCleanup(() => observer.disconnect());
  };

  return (
    <Show when={state.heat()?.map.period_has_rows}>
      <section class={styles.card} aria-label="Тепловая карта">
        <div class={styles.cardHead}>
          <h3 class={styles.cardTitle}>Тепловая карта</h3>
          <select class={styles.input} aria-label="Метрика тепловой карты" value={metric()} onChange={(event) => setMetric(event.currentTarget.value)}>
            <For each={HEAT_METRICS}>{(option) => <option value={option.key}>{option.label}</option>}</For>
          </select>
          <label class={styles.muted}>
            <input type="radio" name="heat-mode" checked={mode() === "row"} onChange={() => setMode("row")} /> По строке
          </label>
          <label class={styles.muted}>
            <input type="radio" name="heat-mode" checked={mode() === "table"} onChange={() => setMode("table")} /> По таблице
          </label>
        </div>
        <Show when={data().products.length > 0 && data().dates.length > 0} fallback={<p class={styles.muted}>Нет данных</p>}>
          <div ref={area} style={{ position: "relative" }} onMouseLeave={() => setBox(null)}>
            <Show when={option()}>{(ready) => <EChart option={ready()} height={heatHeight(data().values.length)} onItemClick={click} />}</Show>
            <div ref={watchEnd} aria-hidden="true" style={{ height: "1px" }} />
            <Show when={box()}>
              {(shown) => (
                <div class={styles.box} role="dialog" aria-label="Значения за день" style={{ left: `${shown().place.left}px`, top: `${shown().place.top}px` }}>
                  <b>{shown().content.date}</b>
                  <For each={shown().content.lines}>{(line) => <div>{line.bold ? <b>{line.text}</b> : line.text}</div>}</For>
                </div>
              )}
            </Show>
          </div>
        </Show>
      </section>
    </Show>
  );
}
