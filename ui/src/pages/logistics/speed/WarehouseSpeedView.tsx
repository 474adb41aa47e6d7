// The speed report with its refresh: header figures, start and cancel, progress from the three
// refresh events, warnings, and one of the three sub-views over the report.
import { createSignal, For, Match, onCleanup, Show, Switch } from "solid-js";
import { cancel_warehouse_speed_refresh, get_warehouse_speed_report_v2, start_warehouse_speed_refresh } from "../../../api/commands";
import { onWbSpeedRefreshCompleted, onWbSpeedRefreshFailed, onWbSpeedRefreshProgress } from "../../../api/events";
import type { Unsubscribe } from "../../../api/client";
import controls from "../../../shared/controls.module.css";
import { formatQuantity } from "../format";
import { createFadingMessage, createLoader } from "../loaders";
import styles from "../logistics.module.css";
import PriorityMapView from "../priority/PriorityMapView";
import RegionCoverageView from "../priority/RegionCoverageView";
import { formatAgo } from "./formatAgo";
import {
  completedMessage,
  coverageText,
  medianTime1Text,
  progressPercent,
  startMessage,
  type RefreshCompleted,
  type RefreshProgress,
  type RefreshStart,
  type SpeedReport,
  type WarehouseRow,
} from "./speed";
import WarehouseDetailModal from "./WarehouseDetailModal";
import WarehouseSpeedTable from "./WarehouseSpeedTable";

export type SpeedView = "table" | "heatmap" | "gaps";

export default function WarehouseSpeedView(props: { forceSubTab: SpeedView }) {
  const [selected, setSelected] = createSignal<WarehouseRow | null>(null);
  const [running, setRunning] = createSignal(false);
  const [progress, setProgress] = createSignal<RefreshProgress | null>(null);
  const message = createFadingMessage();
  const error = createFadingMessage();
  const report = createLoader(() => true, () => get_warehouse_speed_report_v2<SpeedReport>(null), null, "getWarehouseSpeedReportV2 failed:");

  const subscriptions: Promise<Unsubscribe>[] = [
    onWbSpeedRefreshProgress<RefreshProgress>((payload) => setProgress(payload)),
    onWbSpeedRefreshCompleted<RefreshCompleted>((payload) => {
      setRunning(false);
      setProgress(null);
      message.show(completedMessage(payload), 6000);
      void report.reload();
    }),
    onWbSpeedRefreshFailed((payload) => {
      setRunning(false);
      setProgress(null);
      error.show(payload.error, 8000);
    }),
  ];
  onCleanup(() => subscriptions.forEach((subscription) => void subscription.then((unsubscribe) => unsubscribe())));

  const start = async () => {
    message.show(null);
    error.show(null);
    try {
      const started = await start_warehouse_speed_refresh<RefreshStart>();
      setRunning(true);
      message.show(startMessage(started));
    } catch (failure) {
      error.show(String(failure));
    }
  };
  const cancel = async () => {
    try {
      await cancel_warehouse_speed_refresh();
      message.show("Отменяем…");
    } catch (failure) {
      error.show(`Ошибка отмены: ${String(failure)}`);
    }
  };

  const value = () => report.value();
  const header = () => {
    const loaded = value();
    return [
      ["Последний refresh", loaded ? formatAgo(loaded.refresh.completed_at ?? loaded.refresh.started_at) : "никогда"],
      ["SKU в опросе", formatQuantity(loaded?.refresh.skus_total ?? 0)],
      ["Coverage складов", coverageText(loaded?.per_warehouse ?? [])],
      ["Median time1", medianTime1Text(loaded?.per_warehouse ?? [])],
    ];
  };

  return (
    <div>
      <div class={styles.help}>
        <b>📖 Что это такое</b>
        <p>
          Раздел опрашивает публичный endpoint WB (тот, что видит покупатель на карточке товара) по всем вашим товарам × 69 ключевым регионам.
          Так получается чистая скорость каждого склада по двум осям: время сборки на складе и время доставки до пункта выдачи.
        </p>
        <p>
          <b>Ценность:</b> видно, через какие склады WB на самом деле маршрутизирует ваши товары и какие регионы обслуживаются медленно.
        </p>
        <p>
          <b>Зачем «Обновить»:</b> данные не подтягиваются автоматически — опрос занимает 5-7 минут, поэтому его запускают вручную раз в
          несколько дней или после изменения остатков.
        </p>
      </div>
      <div class={styles.kpis}>
        <For each={header()}>
          {([title, text]) => (
            <div class={styles.kpi} data-testid="speed-card">
              <div class={styles.kpiTitle}>{title}</div>
              <div class={styles.kpiValue}>{text}</div>
            </div>
          )}
        </For>
      </div>
      <div class={styles.row}>
        <Show
          when={running()}
          fallback={
            <button
              type="button"
              class={controls.primaryButton}
              disabled={report.loading()}
              title="Опрашивает публичный сервис карточек WB по всем SKU × 69 регионам. Занимает около 5-7 минут."
              onClick={() => void start()}
            >
              🔄 Обновить (≈5 мин)
            </button>
          }
        >
          <button type="button" class={controls.button} onClick={() => void cancel()}>
            ❌ Отменить
          </button>
        </Show>
        <button type="button" class={controls.button} disabled={running() || report.loading()} onClick={() => void report.reload()}>
          🔁 Перезагрузить отчёт
        </button>
      </div>
      <Show when={message.text()}>
        <p class={styles.info}>{message.text()}</p>
      </Show>
      <Show when={error.text()}>
        <div class={controls.errorBox} role="alert">
          {error.text()}
        </div>
      </Show>
      <Show when={running() && progress()}>
        {(current) => (
          <div data-testid="refresh-progress">
            <div>{current().message}</div>
            <div>
              {current().current_step} / {current().total_steps} ({progressPercent(current())}%)
            </div>
            <div class={styles.bar} style={{ width: `${progressPercent(current())}%` }} />
            <Show when={current().requests_failed > 0}>
              <div class={styles.warn}>⚠️ {current().requests_failed} запросов завершились ошибкой — продолжаем оставшиеся.</div>
            </Show>
          </div>
        )}
      </Show>
      <Show
        when={value()}
        fallback={
          <p class={styles.muted}>
            {report.loading()
              ? "Загрузка отчёта…"
              : "📭 Refresh ещё не запускался. Нажмите «🔄 Обновить» чтобы получить данные о скорости ваших складов из публичного WB endpoint'а (без подключения Seller API)."}
          </p>
        }
      >
        {(loaded) => (
          <>
            <Show when={loaded().warnings.length > 0}>
              <details class={styles.warningBox}>
                <summary>⚠️ Warnings ({loaded().warnings.length}) — click для деталей</summary>
                <For each={loaded().warnings}>{(text) => <div>{text}</div>}</For>
              </details>
            </Show>
            <Switch>
              <Match when={props.forceSubTab === "table"}>
                <WarehouseSpeedTable rows={loaded().per_warehouse} onSelect={setSelected} />
              </Match>
              <Match when={props.forceSubTab === "heatmap"}>
                <PriorityMapView cells={loaded().priority_map} />
              </Match>
              <Match when={props.forceSubTab === "gaps"}>
                <RegionCoverageView rows={loaded().region_coverage} />
              </Match>
            </Switch>
          </>
        )}
      </Show>
      <Show when={selected()}>
        {(warehouse) => <WarehouseDetailModal warehouse={warehouse()} cells={value()?.priority_map ?? []} onClose={() => setSelected(null)} />}
      </Show>
    </div>
  );
}
