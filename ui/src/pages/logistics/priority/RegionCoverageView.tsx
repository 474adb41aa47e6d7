// «Покрытие регионов»: each region's best warehouse, its speed tier and local or transfer.
import { createSignal, For, Show } from "solid-js";
import { FilterChips, type Chip } from "../FilterChips";
import { formatHours } from "../format";
import styles from "../logistics.module.css";
import type { CoverageRow } from "../speed/speed";

export type CoverageFilter = "all" | "problems" | "transfers";

const KEEP: Record<CoverageFilter, (row: CoverageRow) => boolean> = {
  all: () => true,
  problems: (row) => row.tier === "slow" || row.tier === "medium",
  transfers: (row) => !row.is_local && row.tier !== "no_data",
};
export const filterCoverage = (rows: CoverageRow[], filter: CoverageFilter) => rows.filter(KEEP[filter]);

const TIER_ICON = { fast: "🟢", medium: "🟡", slow: "🔴", no_data: "⚪" };
const TIER_TONE = { fast: styles.good, medium: styles.warn, slow: styles.bad, no_data: styles.muted };
const CHIPS: Chip<CoverageFilter>[] = [
  ["all", "Все регионы"],
  ["problems", "Только медленные"],
  ["transfers", "Только трансферы", "Регионы где WB шипает с другого ФО — потенциал для перераспределения стока"],
];

export default function RegionCoverageView(props: { rows: CoverageRow[] }) {
  const [filter, setFilter] = createSignal<CoverageFilter>("all");
  return (
    <div>
      <div class={styles.help}>
        <b>📖 Что это и как использовать</b>
        <p>Все 12 регионов с покрытием: лучший склад, скорость доставки и пометка «локальный/трансфер».</p>
        <p>
          <b>Цветовая логика:</b> 🟢 быстро ≤ 24 ч, 🟡 средне 24–72 ч, 🔴 медленно &gt; 72 ч, ⚪ нет данных. «Локальный» — склад в ФО региона,
          «Трансфер» — в ФО региона нет стока.
        </p>
        <p>
          <b>Как использовать:</b> 1) найдите медленные регионы и трансферы; 2) посмотрите лучший склад; 3) оцените перенос стока в «🧮
          Симулятор».
        </p>
      </div>
      <FilterChips chips={CHIPS} active={filter()} count={(key) => filterCoverage(props.rows, key).length} onPick={setFilter} />
      <div class={styles.cards}>
        <For
          each={filterCoverage(props.rows, filter())}
          fallback={<p>✅ По выбранному фильтру регионов нет. Все обслуживаются быстро либо локально.</p>}
        >
          {(row) => (
            <div class={styles.coverageCard} data-testid="region-coverage" data-tier={row.tier}>
              <div class={styles.row}>
                <span>{TIER_ICON[row.tier]}</span>
                <span>
                  {row.region_name}
                  <Show when={row.region_fo}>
                    <span class={styles.muted}> ({row.region_fo})</span>
                  </Show>
                  <Show when={row.best_office_name}>
                    {" — лучший склад: "}
                    <b>{row.best_office_name}</b>
                    <Show when={row.best_wh_fo}>
                      <span class={styles.muted}> ({row.best_wh_fo})</span>
                    </Show>
                  </Show>
                </span>
                <Show when={row.tier !== "no_data"}>
                  {row.is_local ? (
                    <span class={styles.badgeGood} title="Склад в том же ФО что регион — обслуживается локально">
                      🏠 Локально
                    </span>
                  ) : (
                    <span class={styles.badgeWarn} title="Склад в другом ФО — потенциал улучшения через перераспределение стока">
                      🚚 Трансфер
                    </span>
                  )}
                </Show>
                <Show when={row.best_time2_hours > 0}>
                  <span class={TIER_TONE[row.tier]}>{formatHours(row.best_time2_hours)}</span>
                </Show>
              </div>
              <div class={styles.muted}>{row.message}</div>
            </div>
          )}
        </For>
      </div>
    </div>
  );
}
