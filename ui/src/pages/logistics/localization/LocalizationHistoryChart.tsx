// ИЛ and ИРП over the daily snapshots, drawn as a small vector chart.
import { For, Show } from "solid-js";
import styles from "../logistics.module.css";
import type { HistoryRow } from "../types";
import { distinctDays, historyChart, MIN_DAYS_FOR_TREND, VIEW, type Point } from "./historyChart";

const IL_COLOUR = "var(--color-primary)";
const IRP_COLOUR = "var(--color-warning)";
const polyline = (points: Point[]) => points.map((p) => `${p.x},${p.y}`).join(" ");

export default function LocalizationHistoryChart(props: { rows: HistoryRow[] }) {
  const days = () => distinctDays(props.rows);
  const chart = () => historyChart(props.rows);
  return (
    <Show
      when={props.rows.length > 0}
      fallback={
        <p class={styles.muted}>
          История пока пуста. Снапшоты сохраняются автоматически — по одному на каждый день, когда селлер открывает раздел «Логистика». Через
          пару дней здесь появится тренд ИЛ/ИРП.
        </p>
      }
    >
      <h4>Динамика ИЛ / ИРП (последние снапшоты)</h4>
      <Show when={days() < MIN_DAYS_FOR_TREND}>
        <p class={styles.muted}>
          ⏳ Копим данные: <b>{days()}</b> из 14 дней — график начнёт показывать репрезентативный тренд после накопления. Снапшоты
          сохраняются автоматически при открытии раздела (один в день).
        </p>
      </Show>
      <Show when={props.rows.length >= 2} fallback={<p>Для графика нужно ≥ 2 снапшотов разных дней. Сейчас: {props.rows.length}.</p>}>
        <svg viewBox={`0 0 ${VIEW.width} ${VIEW.height}`} width="100%" role="img" aria-label="Динамика ИЛ / ИРП">
          <line x1={VIEW.left} x2={VIEW.width - VIEW.right} y1={chart().baselineY} y2={chart().baselineY} stroke="var(--color-border)" />
          <For each={chart().axisLabels}>
            {(label) => (
              <text x={4} y={label.y} font-size="10" fill="var(--color-text-secondary)">
                {label.text}
              </text>
            )}
          </For>
          <For each={[{ points: chart().irp, colour: IRP_COLOUR }, { points: chart().il, colour: IL_COLOUR }]}>
            {(line) => (
              <>
                <polyline points={polyline(line.points)} fill="none" stroke={line.colour} stroke-width="2" />
                <For each={line.points}>{(p) => <circle cx={p.x} cy={p.y} r={3} fill={line.colour} />}</For>
              </>
            )}
          </For>
          <For each={chart().dateLabels}>
            {(label) => (
              <text x={label.x} y={180} font-size="10" text-anchor="middle" fill="var(--color-text-secondary)">
                {label.text}
              </text>
            )}
          </For>
        </svg>
        <div class={styles.row}>
          <span style={{ color: IL_COLOUR }}>■</span> ИЛ <span style={{ color: IRP_COLOUR }}>■</span> ИРП
        </div>
      </Show>
    </Show>
  );
}
