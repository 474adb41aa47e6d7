// Localization of each SKU of the current report, with the low / high filters.
import { createSignal, For, Show } from "solid-js";
import { FilterChips, type Chip } from "../FilterChips";
import { formatDecimal, formatPercent } from "../../../shared/format";
import { formatQuantity } from "../format";
import styles from "../logistics.module.css";
import { SkuCells } from "../ProductLink";
import type { PerSkuRow } from "../types";

export type SkuFilter = "all" | "low" | "high";

const KEEP: Record<SkuFilter, (row: PerSkuRow) => boolean> = {
  all: () => true,
  low: (row) => row.local_share_pct < 50,
  high: (row) => row.local_share_pct >= 80,
};

export const filterSkus = (rows: PerSkuRow[], filter: SkuFilter): PerSkuRow[] => rows.filter(KEEP[filter]);

export const shareTone = (pct: number): string => (pct >= 60 ? styles.good : pct >= 40 ? styles.warn : styles.bad);

const CHIPS: Chip<SkuFilter>[] = [
  ["all", "Все"],
  ["low", "Низкая локализация <50%"],
  ["high", "Высокая ≥80%"],
];

export default function SkuLocalizationTable(props: { rows: PerSkuRow[] }) {
  const [filter, setFilter] = createSignal<SkuFilter>("all");
  const shown = () => filterSkus(props.rows, filter());
  return (
    <Show when={props.rows.length > 0} fallback={<p class={styles.muted}>Нет классифицированных заказов за период.</p>}>
      <FilterChips chips={CHIPS} active={filter()} count={(key) => filterSkus(props.rows, key).length} onPick={setFilter} />
      <h4>Локализация по SKU (детально)</h4>
      <table class={styles.table} data-testid="sku-localization">
        <thead>
          <tr>
            <th>SKU</th>
            <th>Товар</th>
            <th>Заказов</th>
            <th>Локально</th>
            <th title="Коэффициент территориального распределения">КТР</th>
            <th title="Коэффициент распределения продаж (%)">КРП</th>
            <th title="Вклад SKU в общий ИЛ">Вклад в ИЛ</th>
          </tr>
        </thead>
        <tbody>
          <For each={shown()} fallback={<tr><td colSpan={7}>Под фильтр SKU нет.</td></tr>}>
            {(row) => (
              <tr>
                <SkuCells nmId={row.nm_id} name={row.product_name} />
                <td>{formatQuantity(row.orders)}</td>
                <td>
                  <span class={shareTone(row.local_share_pct)}>{formatPercent(row.local_share_pct)}</span>
                  <span class={styles.muted}>
                    {" "}
                    ({row.local_orders}/{row.orders})
                  </span>
                </td>
                <td>{formatDecimal(row.ktr, 2)}</td>
                <td>{formatDecimal(row.krp_pct, 2)}</td>
                <td class={styles.bold}>{formatDecimal(row.contribution_to_il, 3)}</td>
              </tr>
            )}
          </For>
        </tbody>
      </table>
    </Show>
  );
}
