// Two scenarios side by side: start, cushion, minimum, breach week and status.
import { createEffect, createSignal, For, on, Show } from "solid-js";
import { compute_cash_bridge } from "../../../api/commands";
import { latestOnly } from "./loads";
import { moneyKopecks } from "./moneyInput";
import { scenarioSummary } from "./forecast/peakHint";
import type { CashBridgeScenarioRow, ForecastResult } from "./types";
import finance from "../shared/finance.module.css";
import styles from "./cashbridge.module.css";

export interface ComparisonProps {
  base: ForecastResult;
  scenarios: CashBridgeScenarioRow[];
  refreshCount: number;
  onError: (failure: unknown) => void;
}

export default function Comparison(props: ComparisonProps) {
  const [otherId, setOtherId] = createSignal<number | null>(null);
  const [other, setOther] = createSignal<ForecastResult | null>(null);
  const load = latestOnly();
  createEffect(
    on([otherId, () => props.refreshCount], ([id]) => {
      setOther(null);
      if (id != null) void load(() => compute_cash_bridge<ForecastResult>(id, null), setOther, props.onError);
    }),
  );
  const rows = () => {
    const a = scenarioSummary(props.base);
    const b = scenarioSummary(other()!);
    const min = (s: typeof a) => <span classList={{ [finance.bad]: s.minimumBelowBuffer }}>{moneyKopecks(s.minimum)}</span>;
    return [
      ["Старт-остаток", moneyKopecks(a.opening), moneyKopecks(b.opening)],
      ["Подушка (буфер+резерв)", moneyKopecks(a.cushion), moneyKopecks(b.cushion)],
      ["Минимум за горизонт", min(a), min(b)],
      ["Неделя разрыва", a.breach, b.breach],
      ["Статус", a.status, b.status],
    ];
  };
  return (
    <div class={styles.card}>
      <h3>⚖️ Сравнение сценариев</h3>
      <div class={styles.row}>
        Сравнить «{props.base.scenario_name}» с:
        <select
          aria-label="Второй сценарий"
          onChange={(event) => setOtherId(event.currentTarget.value === "" ? null : Number(event.currentTarget.value))}
        >
          <option value="">— выберите сценарий —</option>
          <For each={props.scenarios.filter((s) => s.id !== props.base.scenario_id)}>
            {(scenario) => <option value={String(scenario.id)}>{scenario.name}</option>}
          </For>
        </select>
      </div>
      <Show
        when={other()}
        fallback={<p class={styles.muted}>Выберите второй сценарий — увидите минимум, неделю разрыва и статус бок о бок.</p>}
      >
        {(shown) => (
          <table class={finance.table}>
            <thead>
              <tr>
                <th>Показатель</th>
                <th>{props.base.scenario_name}</th>
                <th>{shown().scenario_name}</th>
              </tr>
            </thead>
            <tbody>
              <For each={rows()}>
                {(cells) => (
                  <tr>
                    <For each={cells}>{(cell) => <td>{cell}</td>}</For>
                  </tr>
                )}
              </For>
            </tbody>
          </table>
        )}
      </Show>
    </div>
  );
}
