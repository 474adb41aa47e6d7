// The tab "📦 План поставки": how many units of each SKU the next supply sends to each district,
// and the office stock sync and stock-out check. The plan's table, thousands of rows long, is drawn
// a window of rows at a time.
import { createMemo, createSignal, For, Show } from "solid-js";
import controls from "../../../shared/controls.module.css";
import { WINDOWED_ROW_HEIGHT } from "../../../shared/rowWindow";
import tables from "../../../shared/table.module.css";
import WindowedRows from "../../../shared/WindowedRows";
import { FilterChips, type Chip } from "../FilterChips";
import { formatQuantity } from "../format";
import styles from "../logistics.module.css";
import { ErrorBanner } from "../overspend/OverspendTab";
import { SkuCells } from "../ProductLink";
import type { PlanAction, PlanActions } from "./actions";
import { formatPercent } from "../../../shared/format";

export interface PlanRow {
  nm_id: number;
  product_name: string | null;
  destination_fo: string;
  recommended_warehouse: string | null;
  recommended_units: number;
  demand_share_pct: number;
  orders_in_window: number;
  confidence: "high" | "medium" | "low";
  is_new_supply: boolean;
}

export interface SupplyPlan {
  window_days: number;
  skus_planned: number;
  warnings: string[];
  rows: PlanRow[];
}

export type PlanFilter = "all" | "existing" | "new";

const KEEP: Record<PlanFilter, (row: PlanRow) => boolean> = {
  all: () => true,
  existing: (row) => !row.is_new_supply,
  new: (row) => row.is_new_supply,
};
export const filterPlan = (rows: PlanRow[], filter: PlanFilter) => rows.filter(KEEP[filter]);

const CONFIDENCE: Record<string, [string, string]> = {
  high: ["Высокая", styles.good],
  medium: ["Средняя", styles.warn],
};
const confidenceOf = (confidence: string) => CONFIDENCE[confidence] ?? ["Низкая", styles.bad];

const WINDOWS = [30, 60, 90];
const CHIPS: Chip<PlanFilter>[] = [
  ["all", "Все"],
  ["existing", "На свой склад"],
  ["new", "Новая поставка", "ФО где у тебя ещё нет склада в white-list — кандидаты на новую поставку"],
];

export interface SupplyPlanTabProps {
  plan: SupplyPlan | null;
  loading: boolean;
  error: string | null;
  reload: () => void;
  windowDays: number;
  onWindowDays: (days: number) => void;
  actions: PlanActions;
}

function ActionButton(props: { action: PlanAction; idle: string; busy: string; title: string }) {
  return (
    <button type="button" class={controls.button} disabled={props.action.running()} title={props.title} onClick={() => void props.action.start()}>
      {props.action.running() ? props.busy : props.idle}
    </button>
  );
}

export default function SupplyPlanTab(props: SupplyPlanTabProps) {
  const [filter, setFilter] = createSignal<PlanFilter>("all");
  const [scroller, setScroller] = createSignal<HTMLDivElement>();
  const shownRows = createMemo(() => filterPlan(props.plan?.rows ?? [], filter()));
  return (
    <div>
      <div class={styles.row}>
        <label class={styles.period}>
          Окно истории спроса:
          <select class={controls.input} value={props.windowDays} onChange={(event) => props.onWindowDays(Number(event.currentTarget.value))}>
            <For each={WINDOWS}>{(days) => <option value={days}>{days} дней</option>}</For>
          </select>
        </label>
        <ActionButton
          action={props.actions.officeSync}
          idle="📦 Детализация по артикулам (медленно)"
          busy="Идёт детализация…"
          title="Медленно: ~7 с × число SKU. Загружает детализацию артикул × размер × склад для drill-down. Быстрое распределение по складам одним запросом — на дашборде, в разделе остатков."
        />
        <button type="button" class={controls.button} disabled={props.loading} onClick={() => props.reload()}>
          🔄 Пересчитать план
        </button>
        <ActionButton
          action={props.actions.stockouts}
          idle="🚨 Проверить стокауты"
          busy="Проверяю стокауты…"
          title="Анализирует burn-rate по каждой паре SKU × склад и создаёт алерты в «Мониторинг → Алерты» для складов, где остатка меньше чем на 7 дней. Нужен свежий синк остатков по складам."
        />
      </div>
      <Show when={props.actions.officeSync.message()}>
        <p class={styles.info}>{props.actions.officeSync.message()}</p>
      </Show>
      <Show when={props.actions.stockouts.message()}>
        <p class={styles.info}>{props.actions.stockouts.message()}</p>
      </Show>
      <Show when={props.error}>
        <ErrorBanner prefix="Не удалось построить план: " error={props.error!} onRetry={props.reload} />
      </Show>
      <Show when={props.loading && !props.plan}>
        <p class={styles.muted}>Построение плана поставки…</p>
      </Show>
      <Show when={props.plan}>
        {(plan) => (
          <>
            <div class={styles.help}>
              <b>📖 Как читать</b>
              <p>
                План говорит, сколько штук каждого SKU отправить в каждый ФО в следующей поставке, чтобы покрыть реальный спрос. Доля — доля
                ФО в заказах SKU за окно; остаток от округления уходит в ФО с наибольшим спросом. «Новая поставка» — ФО, где у вас нет склада
                из white-list (он собран по реальной истории отгрузок). Окно ограничено доступностью <code>orders_geo</code> (около 8 дней на
                момент проверки), малые выборки помечены «Низкая уверенность».
              </p>
            </div>
            <Show when={plan().warnings.length > 0}>
              <div class={styles.warningBox}>
                <For each={plan().warnings}>{(text) => <div>⚠️ {text}</div>}</For>
              </div>
            </Show>
            <h3>Рекомендация куда отправить следующую поставку ({plan().skus_planned} SKU)</h3>
            <Show
              when={plan().rows.length > 0}
              fallback={
                <p class={styles.muted}>
                  План пуст: либо нет SKU с остатком и спросом одновременно, либо данных слишком мало. Запусти основную синхронизацию («Sync
                  вчера»), чтобы наполнить `orders_geo` и `stocks_products`.
                </p>
              }
            >
              <FilterChips chips={CHIPS} active={filter()} count={(key) => filterPlan(plan().rows, key).length} onPick={setFilter} />
              <div class={tables.windowBox} ref={setScroller}>
                <table class={`${styles.table} ${tables.windowed}`} data-testid="supply-plan">
                  <thead>
                    <tr>
                      <For each={["SKU", "Товар", "ФО", "Склад (рекомендация)", "Кол-во", "Доля спроса", "Заказов в окне", "Уверенность"]}>
                        {(header) => <th>{header}</th>}
                      </For>
                    </tr>
                  </thead>
                  <tbody>
                    <Show when={shownRows().length > 0} fallback={<tr><td colSpan={8}>Под выбранный фильтр строк нет.</td></tr>}>
                      <WindowedRows each={shownRows()} scroller={scroller()} rowHeight={WINDOWED_ROW_HEIGHT} columns={8}>
                        {(row) => (
                          <tr>
                            <SkuCells nmId={row.nm_id} name={row.product_name} />
                            <td>{row.destination_fo}</td>
                            <td>{row.recommended_warehouse ?? <span class={styles.badgeWarn}>🆕 нет склада в ФО</span>}</td>
                            <td class={styles.bold}>{formatQuantity(row.recommended_units)}</td>
                            <td>{formatPercent(row.demand_share_pct)}</td>
                            <td class={styles.muted}>{formatQuantity(row.orders_in_window)}</td>
                            <td class={confidenceOf(row.confidence)[1]}>{confidenceOf(row.confidence)[0]}</td>
                          </tr>
                        )}
                      </WindowedRows>
                    </Show>
                  </tbody>
                </table>
              </div>
              <p class={styles.muted}>
                Окно: {plan().window_days} дн. Строки с «Низкой» уверенностью построены на &lt; 10 заказах SKU за период — точность низкая, ждите
                накопления данных.
              </p>
            </Show>
          </>
        )}
      </Show>
    </div>
  );
}
