// "Заказы по часам": today's bars against the usual profile and yesterday, drawn as one SVG over a
// 240 × 100 box (ten units per hour), with the "now" line at the current time.
import { For, Show } from "solid-js";
import { pluralRu } from "../../../shared/format";
import { barHeight, nowX, peakIndex, profilePoints, scaleLabels, scaleTop, shownSeries } from "./hourScale";
import type { LiveSnapshot } from "../../../stores/liveSnapshot";
import { roubles, twoDigits } from "./format";
import styles from "./Today.module.css";
import tabs from "../DashboardTabs.module.css";

const orders = (count: number) => `${count} ${pluralRu(count, "заказ", "заказа", "заказов")}`;

export default function HourlyChart(props: { snapshot: LiveSnapshot; now: Date }) {
  const profile = () => (shownSeries(props.snapshot.baseline_by_hour) ? props.snapshot.baseline_by_hour : null);
  const yesterday = () => (shownSeries(props.snapshot.yesterday_by_hour) ? props.snapshot.yesterday_by_hour : null);
  const top = () =>
    scaleTop(Math.max(0, ...[props.snapshot.by_hour, profile() ?? [], yesterday() ?? []].flat().map((point) => point.orders)));
  const peak = () => peakIndex(props.snapshot.by_hour);
  const yesterdayPeak = () => peakIndex(yesterday() ?? []);
  const tooltip = (index: number) => {
    const point = props.snapshot.by_hour[index];
    const before = yesterday()?.[index];
    const lines = [`${twoDigits(point.hour)}:00 — сегодня ${orders(point.orders)}, ${roubles(point.value_rub)}`];
    if (before && before.orders > 0) lines.push(`Вчера ${orders(before.orders)}, ${roubles(before.value_rub)}`);
    return lines.join("\n");
  };
  return (
    <section class={tabs.card}>
      <div class={tabs.row}>
        <h3 class={tabs.cardTitle}>Заказы по часам</h3>
        <span class={tabs.muted}>сегодня</span>
        <Show when={profile()}>
          <span class={tabs.muted}>профиль</span>
        </Show>
        <Show when={yesterday()}>
          <span class={tabs.muted}>вчера</span>
        </Show>
      </div>
      <div class={tabs.row} style={{ "align-items": "stretch" }}>
        <div class={tabs.muted} style={{ display: "flex", "flex-direction": "column", "justify-content": "space-between" }} aria-label="Шкала">
          <For each={scaleLabels(top())}>{(label) => <span>{label}</span>}</For>
        </div>
        <svg viewBox="0 0 240 100" preserveAspectRatio="none" style={{ flex: 1, height: "160px" }} role="img" aria-label="Заказы по часам">
          <For each={[25, 50, 75]}>{(y) => <line x1="0" x2="240" y1={y} y2={y} stroke="#e7e5e4" stroke-width="0.3" />}</For>
          <For each={props.snapshot.by_hour}>
            {(point, index) => {
              const height = () => barHeight(point.orders, top());
              const before = () => yesterday()?.[index()];
              return (
                <g>
                  <title>{tooltip(index())}</title>
                  <rect
                    x={point.hour * 10 + 1}
                    width="7"
                    y={height() > 0 ? 100 - height() : 98}
                    height={height() > 0 ? height() : 2}
                    fill={index() === peak() ? "#6366f1" : "#818cf8"}
                    data-peak={index() === peak() ? "" : undefined}
                  />
                  <Show when={point.orders > 0}>
                    <text x={point.hour * 10 + 4.5} y={Math.max(6, 98 - height())} font-size="5" text-anchor="middle">
                      {point.orders}
                    </text>
                  </Show>
                  <Show when={before()}>
                    {(earlier) => (
                      <rect
                        x={point.hour * 10 + 8}
                        width="1.5"
                        y={100 - barHeight(earlier().orders, top())}
                        height={barHeight(earlier().orders, top())}
                        fill={index() === yesterdayPeak() ? "#a8a29e" : "#d6d3d1"}
                      />
                    )}
                  </Show>
                </g>
              );
            }}
          </For>
          <Show when={profile()}>
            {(points) => <polyline points={profilePoints(points(), top())} fill="none" stroke="#f59e0b" stroke-width="0.8" />}
          </Show>
          <line
            x1={nowX(props.now.getHours(), props.now.getMinutes())}
            x2={nowX(props.now.getHours(), props.now.getMinutes())}
            y1="0"
            y2="100"
            stroke="#dc2626"
            stroke-width="0.5"
            data-now=""
          />
        </svg>
      </div>
      <div class={styles.hours}>
        <For each={Array.from({ length: 24 }, (_, hour) => hour)}>{(hour) => <span class={tabs.muted}>{hour % 3 === 0 ? twoDigits(hour) : ""}</span>}</For>
      </div>
    </section>
  );
}
