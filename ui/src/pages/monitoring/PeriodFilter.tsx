// The period inputs and preset buttons at the head of both monitoring tabs. Each tab keeps its own
// calendar (local or UTC days) in the `lastDays` it passes.
import { For } from "solid-js";
import styles from "./PeriodFilter.module.css";

export interface DatePeriod {
  dateFrom: string;
  dateTo: string;
}

export default function PeriodFilter<P extends DatePeriod>(props: {
  period: P;
  onChange: (period: P) => void;
  presets: readonly { label: string; days: number }[];
  lastDays: (days: number) => P;
}) {
  return (
    <>
      <div class={styles.filterGroup}>
        <span class={styles.filterLabel}>Период</span>
        <input
          type="date"
          class={styles.filterInput}
          aria-label="Период: с"
          value={props.period.dateFrom}
          onInput={(event) => props.onChange({ ...props.period, dateFrom: event.currentTarget.value })}
        />
        <span class={styles.dateSeparator}>—</span>
        <input
          type="date"
          class={styles.filterInput}
          aria-label="Период: по"
          value={props.period.dateTo}
          onInput={(event) => props.onChange({ ...props.period, dateTo: event.currentTarget.value })}
        />
      </div>
      <div class={styles.presetGroup}>
        <For each={props.presets}>
          {(preset) => (
            <button type="button" class={styles.presetBtn} onClick={() => props.onChange(props.lastDays(preset.days))}>
              {preset.label}
            </button>
          )}
        </For>
      </div>
    </>
  );
}
