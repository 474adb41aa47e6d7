// "План — Факт": per plan label its fact against the plan over the chart period, and a strip of
// day bars against 100 %.
import { createSignal, For, onCleanup, onMount } from "solid-js";
import { formatPercent } from "../../../shared/format";
import { achievementColour, dayBars, dayBarWidth, planNumber, STRIP_HEIGHT, type PlanFactRow } from "./planFact";
import styles from "./Daily.module.css";

function DayStrip(props: { row: PlanFactRow }) {
  let strip!: HTMLDivElement;
  const [width, setWidth] = createSignal(0);
  onMount(() => {
    setWidth(strip.clientWidth);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setWidth(strip.clientWidth));
    observer.observe(strip);
    onCleanup(() => observer.disconnect());
  });
  const drawn = () => dayBars(props.row);
  return (
    <div ref={strip} class={styles.strip} style={{ height: `${STRIP_HEIGHT}px` }}>
      <span class={styles.hundred} style={{ top: `${drawn().lineTop}px` }} />
      <For each={drawn().bars}>
        {(bar) => (
          <span
            title={bar.tooltip}
            data-bar
            style={{ width: `${dayBarWidth(width(), drawn().bars.length)}px`, height: `${bar.height}px`, background: bar.colour }}
          />
        )}
      </For>
    </div>
  );
}

export default function PlanFactBlock(props: { rows: PlanFactRow[] }) {
  return (
    <div class={styles.tab}>
      <div class={styles.cardHead}>
        <b>План — Факт</b>
        <span class={styles.muted}>┄ План</span>
        <span style={{ color: "#22c55e" }}>■ Факт (выполнен)</span>
        <span style={{ color: "#ef4444" }}>■ Факт (недовыполнен)</span>
      </div>
      <For each={props.rows}>
        {(row) => (
          <div data-plan-row={row.label}>
            <div class={styles.cardHead}>
              <span>{row.label}</span>
              <span class={styles.spacer} />
              <span>
                {planNumber(row.fact, row.unit)} / {planNumber(row.plan, row.unit)} {row.unit}
              </span>
              <b style={{ color: achievementColour(row.achievement) }}>{formatPercent(row.achievement, 0)}</b>
            </div>
            <DayStrip row={row} />
          </div>
        )}
      </For>
    </div>
  );
}
