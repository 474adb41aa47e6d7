// The tab "📦 План поставки": how many units of each SKU the next supply sends to each district,
// and the office stock sync and stock-out check. The plan, thousands of rows long for a large
// cabinet, comes from the native side a page of one filter at a time, with every filter's count.
import { For, Show } from "solid-js";
import controls from "../../../shared/controls.module.css";
import CountedPager from "../../../shared/CountedPager";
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

export type PlanFilter = "all" | "existing" | "new";

/** What `get_supply_plan_page` answers: the plan's figures, the rows of each filter, one page of rows. */
export interface SupplyPlanPage {
  window_days: number;
  skus_planned: number;
  warnings: string[];
  counts: Record<PlanFilter, number>;
  rows: PlanRow[];
}

export const PLAN_PAGE_SIZE = 100;
export const planPageCount = (rows: number) => Math.max(1, Math.ceil(rows / PLAN_PAGE_SIZE));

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
  plan: SupplyPlanPage | null;
  loading: boolean;
  error: string | null;
  reload: () => void;
  windowDays: number;
  onWindowDays: (days: number) => void;
  filter: PlanFilter;
  onFilter: (filter: PlanFilter) => void;
  page: number;
  onPage: (step: 1 | -1) => void;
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
              when={plan().counts.all > 0}
              fallback={
                <p class={styles.muted}>
                  План пуст: либо нет SKU с остатком и спросом одновременно, либо данных слишком мало. Запусти основную синхронизацию («Sync
                  вчера»), чтобы наполнить `orders_geo` и `stocks_products`.
                </p>
              }
            >
              <FilterChips chips={CHIPS} active={props.filter} count={(key) => plan().counts[key]} onPick={props.onFilter} />
              <table class={styles.table} data-testid="supply-plan">
                <thead>
                  <tr>
                    <For each={["SKU", "Товар", "ФО", "Склад (рекомендация)", "Кол-во", "Доля спроса", "Заказов в окне", "Уверенность"]}>
                      {(header) => <th>{header}</th>}
                    </For>
                  </tr>
                </thead>
                <tbody>
                  <For each={plan().rows} fallback={<tr><td colSpan={8}>Под выбранный фильтр строк нет.</td></tr>}>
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
                  </For>
                </tbody>
              </table>
              <CountedPager
                page={props.page}
                pages={planPageCount(plan().counts[props.filter])}
                total={plan().counts[props.filter]}
                onStep={props.onPage}
              />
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
