// The tab "💸 Перерасход": what deliveries cost above a local delivery, where it goes on the
// route map, the worst SKUs and transfer routes, and folded away the per-SKU localization.
import { createSignal, For, Show, type JSX } from "solid-js";
import controls from "../../../shared/controls.module.css";
import { formatQuantity, formatRubSigned } from "../format";
import LocalizationHistoryChart from "../localization/LocalizationHistoryChart";
import SkuLocalizationTable from "../localization/SkuLocalizationTable";
import styles from "../logistics.module.css";
import { ProductLink } from "../ProductLink";
import type { HistoryRow, LocalizationReport, MoneyFigures, MoneyReport, RubReport } from "../types";
import AttributionBanner from "./AttributionBanner";
import { buildCells, type HeatmapMetric } from "./heatmap";
import { shownWarnings } from "./recompute";
import RouteHeatmap from "./RouteHeatmap";

export interface OverspendTabProps {
  money: MoneyReport | null;
  moneyLoading: boolean;
  moneyError: string | null;
  reloadMoney: () => void;
  rub: RubReport | null;
  rubLoading: boolean;
  rubError: string | null;
  reloadRub: () => void;
  il: LocalizationReport | null;
  ilLoading: boolean;
  history: HistoryRow[];
  periodDays: number;
  metric: HeatmapMetric;
  onMetric: (metric: HeatmapMetric) => void;
  onRoute: (warehouseFo: string, destinationFo: string, overspend: number | null) => void;
  recomputing: boolean;
  recomputeMessage: string | null;
  onRecompute: () => void;
}

const TOP = 5;

export function ErrorBanner(props: { prefix: string; error: string; onRetry?: () => void }) {
  return (
    <div class={controls.errorBox} role="alert">
      {props.prefix}
      {props.error}
      <Show when={props.onRetry}>
        {" "}
        <button type="button" class={controls.button} onClick={() => props.onRetry!()}>
          Повторить
        </button>
      </Show>
    </div>
  );
}

export default function OverspendTab(props: OverspendTabProps) {
  const cells = () => buildCells(props.il?.heatmap ?? [], props.rub?.routes ?? []);
  return (
    <div>
      <Show when={props.moneyError}>
        <ErrorBanner prefix="Не удалось рассчитать перерасход: " error={props.moneyError!} onRetry={props.reloadMoney} />
      </Show>
      <Show when={props.moneyLoading && !props.money}>
        <p class={styles.muted}>Расчёт перерасхода логистики…</p>
      </Show>
      <Show when={props.money}>
        {(money) => (
          <>
            <div class={styles.help}>
              <b>📖 Что это</b>
              <p>
                Сколько вы заплатили за логистику за период сверх оценки локальной доставки: фактическая <code>delivery_rub</code> минус
                усреднённая стоимость локальной доставки по кабинету. Красные маршруты на карте — трансферы в другой округ, кандидаты на
                смену склада отгрузки. Пометка «оценка» значит, что локальных доставок нашлось меньше 5 и взята зональная константа.
              </p>
            </div>
            <AttributionBanner report={money()} recomputing={props.recomputing} message={props.recomputeMessage} onRecompute={props.onRecompute} />
            <Show when={shownWarnings(money().warnings).length > 0}>
              <div class={styles.warningBox}>
                <For each={shownWarnings(money().warnings)}>{(text) => <div>⚠️ {text}</div>}</For>
              </div>
            </Show>
            <Show when={props.rubError}>
              <ErrorBanner prefix="Не удалось загрузить карту перерасхода ₽: " error={props.rubError!} onRetry={props.reloadRub} />
            </Show>
            <RouteHeatmap
              cells={cells()}
              metric={props.metric}
              onMetric={props.onMetric}
              loading={props.metric === "rub" ? props.rubLoading : props.ilLoading}
              onRoute={props.onRoute}
            />
            <h3 class={styles.section}>🎯 Куда смотреть в первую очередь</h3>
            <div class={styles.columns}>
              <TopOverspendSkus rows={money().overspend_by_sku} periodDays={props.periodDays} />
              <TopTransferRoutes rows={money().overspend_by_route} onRoute={props.onRoute} />
            </div>
            <CollapsibleSection>
              <Show when={props.il}>{(il) => <SkuLocalizationTable rows={il().per_sku} />}</Show>
              <LocalizationHistoryChart rows={props.history} />
            </CollapsibleSection>
          </>
        )}
      </Show>
    </div>
  );
}

function MoneyCells(props: { row: MoneyFigures }) {
  return (
    <>
      <td>{formatQuantity(props.row.deliveries)}</td>
      <td>{formatRubSigned(props.row.klog_paid)}</td>
      <td class={styles.muted}>{formatRubSigned(props.row.klog_ideal)}</td>
      <td class={`${styles.bold} ${styles.bad}`}>{formatRubSigned(props.row.overspend)}</td>
    </>
  );
}

function MoneyTable(props: { first: string; children: JSX.Element }) {
  return (
    <table class={styles.table}>
      <thead>
        <tr>
          <th>{props.first}</th>
          <th>Доставок</th>
          <th>Факт ₽</th>
          <th>Идеал ₽</th>
          <th>Перерасход ₽</th>
        </tr>
      </thead>
      <tbody>{props.children}</tbody>
    </table>
  );
}

function TopOverspendSkus(props: { rows: MoneyReport["overspend_by_sku"]; periodDays: number }) {
  const top = () => props.rows.filter((row) => row.overspend > 0).slice(0, TOP);
  return (
    <div>
      <h4>Топ-проблемные SKU (худший перерасход первым)</h4>
      <Show
        when={top().length > 0}
        fallback={
          <p class={styles.muted}>
            За последние {props.periodDays} дней нет SKU с перерасходом — все маршруты в норме. Если перерасход всё-таки виден в KPI — он
            рассеян по многим небольшим маршрутам без явного лидера.
          </p>
        }
      >
        <MoneyTable first="SKU">
          <For each={top()}>
            {(row) => (
              <tr>
                <td>
                  <ProductLink nmId={row.nm_id} />
                </td>
                <MoneyCells row={row} />
              </tr>
            )}
          </For>
        </MoneyTable>
        <p class={styles.muted}>
          Перерасход = (факт − оценка локальной доставки) × количество доставок. SKU с большим перерасходом — кандидаты на смену склада
          отгрузки. Используй вкладку «План поставки» или «Симулятор» чтобы оценить эффект.
        </p>
      </Show>
    </div>
  );
}

function TopTransferRoutes(props: { rows: MoneyReport["overspend_by_route"]; onRoute: OverspendTabProps["onRoute"] }) {
  const top = () => props.rows.filter((row) => row.route_class === "transfer").slice(0, TOP);
  return (
    <div>
      <h4>Топ маршрутов (трансферы)</h4>
      <Show
        when={top().length > 0}
        fallback={<p class={styles.muted}>Трансферных маршрутов с перерасходом не найдено — товар едет локально, логистика дешёвая.</p>}
      >
        <MoneyTable first="Маршрут">
          <For each={top()}>
            {(row) => (
              <tr
                class={styles.clickable}
                title="Клик — разбивка до конкретного склада + рекомендация"
                onClick={() => props.onRoute(row.warehouse_fo, row.destination_fo, row.overspend)}
              >
                <td>
                  {row.warehouse_fo} → {row.destination_fo}
                  <span class={styles.badgeBad}>трансфер</span>
                </td>
                <MoneyCells row={row} />
              </tr>
            )}
          </For>
        </MoneyTable>
        <p class={styles.muted}>
          Та же история, что красные ячейки карты — но ранжированная. Клик → разбивка «склад → область». Чините через «План поставки» /
          «Симулятор».
        </p>
      </Show>
    </div>
  );
}

function CollapsibleSection(props: { children: JSX.Element }) {
  const [open, setOpen] = createSignal(false);
  return (
    <section class={styles.section}>
      <button type="button" class={styles.link} aria-expanded={open()} onClick={() => setOpen(!open())}>
        <span>{open() ? "▾" : "▸"}</span> Расширенный анализ <span class={styles.muted}>— ИЛ / ИРП по SKU · история индекса</span>
      </button>
      <Show when={open()}>{props.children}</Show>
    </section>
  );
}
