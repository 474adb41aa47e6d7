// One featured metric: value, delta and trend; a click (or Enter, Space) puts it on the tab's
// chart or takes it off, the "×" sends it back to the pool, and the handle reorders it.
import { Show } from "solid-js";
import type { MetricDelta } from "./delta";
import HelpPopover from "./HelpPopover";
import { unitSuffix, type DualPart, type KpiCardModel } from "./models";
import Sparkline from "./Sparkline";
import styles from "./Kpi.module.css";

export interface KpiCardProps {
  model: KpiCardModel;
  dragOver: boolean;
  onToggleChart: () => void;
  onRemove: () => void;
  onDragStart: (event: DragEvent) => void;
  onDragOver: (event: DragEvent) => void;
  onDrop: (event: DragEvent) => void;
  onDragEnd: () => void;
}

export function DeltaText(props: { delta: MetricDelta | null }) {
  return (
    <Show when={props.delta}>
      {(delta) => (
        <span class={styles.delta} data-sentiment={delta().sentiment}>
          {delta().text}
        </span>
      )}
    </Show>
  );
}

const presentPart = (dual: DualPart | "missing"): DualPart | null => (dual === "missing" ? null : dual);

export default function KpiCard(props: KpiCardProps) {
  const model = () => props.model;
  return (
    <div
      class={styles.card}
      classList={{ [styles.cardCharted]: model().charted, [styles.cardDragOver]: props.dragOver }}
      role="button"
      tabIndex={0}
      aria-pressed={model().charted}
      aria-label={model().title}
      draggable={true}
      onClick={() => props.onToggleChart()}
      onKeyDown={(event) => {
        if (event.key !== "Enter" && event.key !== " ") return;
        event.preventDefault();
        props.onToggleChart();
      }}
      onDragStart={(event) => props.onDragStart(event)}
      onDragOver={(event) => props.onDragOver(event)}
      onDrop={(event) => props.onDrop(event)}
      onDragEnd={() => props.onDragEnd()}
    >
      <div class={styles.cardTop}>
        <span class={styles.handle} title="Перетащить — изменить порядок">
          ⠿
        </span>
        <Show when={model().charted}>
          <span class={styles.chartedTag}>на графике</span>
        </Show>
        <button
          type="button"
          class={styles.remove}
          title="Убрать в пул"
          onClick={(event) => {
            event.stopPropagation();
            props.onRemove();
          }}
          onKeyDown={(event) => event.stopPropagation()}
        >
          ×
        </button>
      </div>
      <div class={styles.cardTitle}>
        {model().title}
        <Show when={model().help}>{(entry) => <HelpPopover entry={entry()} onCard />}</Show>
      </div>
      <div class={styles.values}>
        <div class={styles.slot}>
          <span class={styles.value} data-tone={model().tone ?? "none"}>
            {model().valueText}
            {unitSuffix(model().unit)}
          </span>
          <DeltaText delta={model().delta} />
        </div>
        <Show when={model().dual}>
          {(dual) => (
            <div class={styles.slot} classList={{ [styles.slotSecond]: true }}>
              <Show when={presentPart(dual())} fallback={<span class={styles.value}>—</span>}>
                {(part) => (
                  <>
                    <span class={styles.value}>
                      {part().valueText}
                      {unitSuffix(part().unit)}
                    </span>
                    <DeltaText delta={part().delta} />
                  </>
                )}
              </Show>
            </div>
          )}
        </Show>
      </div>
      <Show when={model().sparkline}>{(spark) => <Sparkline model={spark()} />}</Show>
    </div>
  );
}
