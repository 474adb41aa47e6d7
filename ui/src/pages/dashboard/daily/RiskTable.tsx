// The ten products of the period with the smallest net profit.
import { For, Show } from "solid-js";
import { formatPercent } from "../../../shared/format";
import type { RiskRow } from "./riskTable";
import styles from "./Daily.module.css";

const tone = (value: number) => (value < 0 ? styles.negative : styles.positive);

export default function RiskTable(props: { rows: RiskRow[] }) {
  return (
    <Show when={props.rows.length > 0} fallback={<p class={styles.muted}>Нет данных</p>}>
      <table class={styles.table}>
        <thead>
          <tr>
            <th>SKU</th>
            <th>Чист. прибыль</th>
            <th>Рентабельность</th>
            <th>DRR</th>
            <th>Остаток шт.</th>
          </tr>
        </thead>
        <tbody>
          <For each={props.rows}>
            {(row) => (
              <tr>
                <td>
                  {row.name} ({row.nm_id})
                </td>
                <td class={tone(row.profit)}>{Math.round(row.profit)} руб</td>
                <td class={tone(row.profitability)}>{formatPercent(row.profitability)}</td>
                <td>{formatPercent(row.drr)}</td>
                <td>{row.stock}</td>
              </tr>
            )}
          </For>
        </tbody>
      </table>
    </Show>
  );
}
