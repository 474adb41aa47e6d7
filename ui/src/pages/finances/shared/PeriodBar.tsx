// Presets, a custom range and the grouping of a report tab; the tab's `PeriodReport` does the rest.
import { For } from "solid-js";
import controls from "../../../shared/controls.module.css";
import { GROUP_OPTIONS, PRESET_BUTTONS } from "./period";
import type { PeriodControls } from "./periodReport";
import type { GroupBy } from "./types";
import styles from "./finance.module.css";

export default function PeriodBar(props: { report: PeriodControls }) {
  const period = () => props.report.period();
  return (
    <div class={styles.periodBar}>
      <For each={PRESET_BUTTONS}>
        {(button) => (
          <button
            type="button"
            class={styles.chip}
            classList={{ [styles.chipActive]: period().preset === button.preset }}
            aria-pressed={period().preset === button.preset}
            onClick={() => props.report.choosePreset(button.preset)}
          >
            {button.label}
          </button>
        )}
      </For>
      <input
        type="date"
        aria-label="С даты"
        value={period().from}
        onInput={(event) => props.report.typeRange({ from: event.currentTarget.value })}
      />
      <span>—</span>
      <input
        type="date"
        aria-label="По дату"
        value={period().to}
        onInput={(event) => props.report.typeRange({ to: event.currentTarget.value })}
      />
      <select
        aria-label="Группировка"
        value={period().groupBy}
        onChange={(event) => props.report.chooseGroupBy(event.currentTarget.value as GroupBy)}
      >
        <For each={GROUP_OPTIONS}>
          {(option) => (
            <option value={option.groupBy} selected={period().groupBy === option.groupBy}>
              {option.label}
            </option>
          )}
        </For>
      </select>
      <button type="button" class={controls.button} onClick={() => props.report.apply()}>
        Применить
      </button>
    </div>
  );
}
