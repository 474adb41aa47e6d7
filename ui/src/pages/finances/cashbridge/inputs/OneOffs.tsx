// One-off and shock outflows of the scenario, each in a given week.
import { For } from "solid-js";
import controls from "../../../../shared/controls.module.css";
import { newKey, type PlannedOutflow } from "../scenarioRow";
import type { Workspace } from "../workspace";
import { MoneyField, WeekSelect } from "./fields";
import styles from "../cashbridge.module.css";

export default function OneOffs(props: { ws: Workspace }) {
  const rows = () => props.ws.inputs().outflows;
  const set = (outflows: PlannedOutflow[]) => props.ws.patch({ outflows });
  const update = (key: number, fields: Partial<PlannedOutflow>) => set(rows().map((row) => (row.key === key ? { ...row, ...fields } : row)));
  const add = (label: string, is_shock: boolean) =>
    set([...rows(), { key: newKey(), label, is_shock, week_index: props.ws.inputs().selectedWeek, amount_kopecks: 0 }]);
  return (
    <div>
      <h4>Разовые и шоковые</h4>
      <For each={rows()}>
        {(row) => (
          <div class={styles.row} classList={{ [styles.shock]: row.is_shock }} data-testid="oneoff-row">
            {row.is_shock ? "⚡" : ""}
            <input class={controls.input} aria-label="Название оттока" value={row.label} onChange={(event) => update(row.key, { label: event.currentTarget.value })} />
            <WeekSelect result={props.ws.base()} value={row.week_index} onCommit={(week_index) => update(row.key, { week_index })} />
            <MoneyField label="Сумма оттока" value={row.amount_kopecks} onCommit={(amount_kopecks) => update(row.key, { amount_kopecks })} />
            <button type="button" class={controls.button} title="Удалить" onClick={() => set(rows().filter((r) => r.key !== row.key))}>
              ✕
            </button>
          </div>
        )}
      </For>
      <div class={styles.row}>
        <button type="button" class={controls.button} onClick={() => add("Разовый расход", false)}>
          + Разовый
        </button>
        <button type="button" class={controls.button} onClick={() => add("ШОК: срочная дозакупка", true)}>
          ⚡ Шок
        </button>
      </div>
    </div>
  );
}
