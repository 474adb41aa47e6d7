// Rebuilding chosen derived tables from the stored raw answers, without the network, with the
// native side's progress events and a report per table class.
import { createSignal, For, onCleanup, onMount, Show } from "solid-js";
import { materialize_from_raw, raw_get_stats } from "../../../api/commands";
import { onMaterializeProgress } from "../../../api/events";
import { countRu, formatBytes, formatCount, pluralRu } from "../../../shared/format";

const rowsNoun = (count: number) => pluralRu(count, "строка", "строки", "строк");
const blobsNoun = (count: number) => pluralRu(count, "blob", "blob'а", "blob'ов");
import { errorText } from "../../../shared/errorPrefix";
import { createStatus, StatusLine } from "../conventions";
import { createTwoStep, TwoStepButton } from "../twoStep";
import {
  classLabel,
  inTableOrder,
  progressPercent,
  REBUILD_CLASSES,
  seconds,
  type MaterializeProgress,
  type RebuildReport,
} from "./rebuild";
import type { RawStats } from "./ttl";
import page from "../SettingsPage.module.css";
import styles from "./DatabaseTab.module.css";

export default function RebuildFromRawSection() {
  const [running, setRunning] = createSignal(false);
  const [progress, setProgress] = createSignal<MaterializeProgress | null>(null);
  const [report, setReport] = createSignal<RebuildReport | null>(null);
  const [stats, setStats] = createSignal<RawStats | null>(null);
  const [chosen, setChosen] = createSignal<ReadonlySet<string>>(new Set(REBUILD_CLASSES.map((entry) => entry.key)));
  const status = createStatus();
  const steps = createTwoStep<"rebuild">();

  let unsubscribe: (() => void) | undefined;
  let unmounted = false;
  onCleanup(() => {
    unmounted = true;
    unsubscribe?.();
  });

  const loadStats = async () => {
    try {
      setStats(await raw_get_stats<RawStats>());
    } catch (failure) {
      status.error(`Ошибка загрузки stats: ${errorText(failure)}`);
    }
  };

  onMount(() => {
    void onMaterializeProgress<MaterializeProgress>(setProgress).then((stop) => (unmounted ? stop() : (unsubscribe = stop)));
    void loadStats();
  });

  const toggle = (key: string) => {
    setChosen((current) => {
      const next = new Set(current);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });
    steps.disarm();
  };

  const run = async () => {
    setRunning(true);
    setReport(null);
    setProgress(null);
    status.clear();
    try {
      const next = await materialize_from_raw<RebuildReport>(inTableOrder(chosen()), null);
      setReport(next);
      if (next.total_errors === 0) {
        status.success(
          `✅ Завершено за ${seconds(next.duration_ms)} с — переписано ${formatCount(next.total_rows_inserted)} ${rowsNoun(next.total_rows_inserted)} из ${next.total_blobs_read} ${blobsNoun(next.total_blobs_read)}.`,
        );
      } else {
        status.error(`⚠️  Завершено с ошибками: ${next.total_errors}. См. таблицу ниже.`);
      }
      void loadStats();
    } catch (failure) {
      status.error(`Ошибка пересчёта: ${errorText(failure)}`);
    } finally {
      setRunning(false);
      setProgress(null);
    }
  };

  return (
    <section class={page.section}>
      <h2 class={page.sectionTitle}>🔄 Пересчитать историю из raw cache</h2>
      <p class={page.sectionDesc}>
        Парсеры применяются заново к сохранённым raw blob'ам и перезаписывают производные таблицы за дни, которые в них есть, — без
        обращения к WB API.
      </p>
      <div class={page.infoBox}>
        📖 <b>Когда использовать.</b> После изменения логики маппинга (новая формула, исправленный маппинг, новая колонка). Перед
        запуском приложение автоматически делает snapshot «pre_materialize» для отката. Каждый выбранный класс пересобирается в одной
        транзакции: дни, которые есть в прочитанных raw blob'ах, удаляются из его таблиц продавца 1 и заполняются заново, а остальные
        дни — записанные синхронизацией, которая raw не сохраняет, или дни blob'а, который не прочитался, — остаются как были; поставки
        только обновляются, а при сбое класс остаётся как был. Вернуть уже пересчитанные таблицы можно из snapshot.
      </div>
      <Show when={stats()}>
        {(shown) => (
          <div class={styles.panel}>
            <div class={styles.cell}>
              <div class={styles.cellLabel}>В raw cache</div>
              <div class={styles.cellValue}>
                {shown().total_files} {blobsNoun(shown().total_files)} · {formatBytes(shown().total_size_bytes)}
              </div>
            </div>
            <div class={styles.cell}>
              <div class={styles.cellLabel}>По endpoint'ам</div>
              <For each={shown().per_endpoint}>
                {(row) => (
                  <div class={styles.small}>
                    {row.endpoint}: {row.count}
                  </div>
                )}
              </For>
            </div>
          </div>
        )}
      </Show>
      <div class={styles.grid}>
        <For each={REBUILD_CLASSES}>
          {(entry) => (
            <label class={`${page.checkboxLabel} ${styles.card}`}>
              <input type="checkbox" checked={chosen().has(entry.key)} disabled={running()} onChange={() => toggle(entry.key)} />
              <span>
                <span class={`${styles.small} ${styles.mono}`}>{entry.key}</span>
                <br />
                {entry.label}
              </span>
            </label>
          )}
        </For>
      </div>
      <div class={page.formRow}>
        <TwoStepButton
          steps={steps}
          action="rebuild"
          label={`🔄 Пересчитать (${countRu(chosen().size, "класс", "класса", "классов")})`}
          armedLabel="Подтвердить пересчёт"
          runningLabel="Пересчёт идёт…"
          running={running()}
          disabled={chosen().size === 0}
          idleClass={page.btnPrimary}
          onRun={() => void run()}
        />
        <span class={page.muted}>Pre-materialize snapshot создастся автоматически.</span>
      </div>
      <Show when={running() ? progress() : null}>
        {(shown) => (
          <div>
            <div class={page.rowBetween}>
              <span>
                Класс: <b>{classLabel(shown().current_class)}</b>
              </span>
              <span>
                {shown().class_done_blobs} / {shown().class_total_blobs} {blobsNoun(shown().class_total_blobs)} · {progressPercent(shown())}%
              </span>
            </div>
            <div class={styles.progressBar}>
              <div class={styles.progressFill} style={{ width: `${progressPercent(shown())}%` }} />
            </div>
          </div>
        )}
      </Show>
      <Show when={report()}>{(shown) => <RebuildReportView report={shown()} />}</Show>
      <StatusLine status={status} />
    </section>
  );
}

function classStatus(entry: RebuildReport["per_class"][number]) {
  if (entry.skipped_empty) return <span class={page.muted}>пропущен (raw пуст)</span>;
  if (entry.blobs_failed > 0) return <span class={styles.bad}>✗ ошибки</span>;
  return <span class={styles.ok}>✓ OK</span>;
}

function RebuildReportView(props: { report: RebuildReport }) {
  const withErrors = () => props.report.per_class.filter((entry) => entry.errors.length > 0 || entry.blobs_failed > 0);
  const withUnreadDays = () => props.report.per_class.filter((entry) => entry.kept_unread_days);
  return (
    <div>
      <h3>Итог пересчёта</h3>
      <table class={page.table}>
        <thead>
          <tr>
            <th>Класс</th>
            <th>Blob'ов</th>
            <th>Ошибок</th>
            <th>Строк записано</th>
            <th>Время, мс</th>
            <th>Статус</th>
          </tr>
        </thead>
        <tbody>
          <For each={props.report.per_class}>
            {(entry) => (
              <tr>
                <td>{classLabel(entry.class)}</td>
                <td>{entry.blobs_read}</td>
                <td class={entry.blobs_failed > 0 ? styles.bad : undefined}>{entry.blobs_failed}</td>
                <td>{formatCount(entry.rows_inserted)}</td>
                <td>{entry.duration_ms}</td>
                <td>{classStatus(entry)}</td>
              </tr>
            )}
          </For>
        </tbody>
      </table>
      <p>
        Всего: {props.report.total_blobs_read} {blobsNoun(props.report.total_blobs_read)} прочитано, {props.report.total_rows_inserted}{" "}
        {rowsNoun(props.report.total_rows_inserted)} записано, {countRu(props.report.total_errors, "ошибка", "ошибки", "ошибок")}, длительность {seconds(props.report.duration_ms)} с.
        <br />
        Оставлено как было: {props.report.total_days_kept_no_answer} дн. без raw-ответа, {props.report.total_days_kept_unread} дн. с
        нечитаемым raw-ответом.
        <For each={withUnreadDays()}>
          {(entry) => (
            <>
              <br />
              {classLabel(entry.class)}: {entry.kept_unread_days}
            </>
          )}
        </For>
        <br />
        Пропущено записей без ключа: {props.report.total_rows_without_key}.
        <Show when={props.report.snapshot_id}>
          {(id) => (
            <>
              <br />
              Pre-materialize snapshot: <span class={styles.mono}>{id()}</span>
            </>
          )}
        </Show>
        <Show when={props.report.snapshot_error}>
          {(error) => (
            <>
              <br />
              <span class={styles.amber}>⚠️ Snapshot не создан: {error()}</span>
            </>
          )}
        </Show>
      </p>
      <Show when={withErrors().length > 0}>
        <details>
          <summary>Подробности ошибок</summary>
          <For each={withErrors()}>
            {(entry) => (
              <div>
                <div>
                  {classLabel(entry.class)} ({countRu(entry.blobs_failed, "ошибка", "ошибки", "ошибок")}, показано {entry.errors.length}):
                </div>
                <For each={entry.errors}>{(text) => <div class={styles.mono}>{text}</div>}</For>
              </div>
            )}
          </For>
        </details>
      </Show>
    </div>
  );
}
