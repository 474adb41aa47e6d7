// What the raw store holds, its retention in months, and the clean-ups by age and of orphan files.
import { createSignal, For, onMount, Show } from "solid-js";
import { raw_gc_by_ttl, raw_gc_orphans, raw_get_stats, raw_get_ttl_months, raw_set_ttl_months } from "../../../api/commands";
import { countRu, formatBytes, formatDateTimeRu } from "../../../shared/format";
import { createStatus, StatusLine } from "../conventions";
import { createTwoStep, TwoStepButton } from "../twoStep";
import { MAX_TTL_MONTHS, TTL_ERROR, ttlMonthsFrom, ttlSavedText, usableTtl, type RawStats } from "./ttl";
import { errorText, withErrorPrefix } from "../../../shared/errorPrefix";
import page from "../SettingsPage.module.css";
import styles from "./DatabaseTab.module.css";

const timeOrDash = (value: string | null) => (value ? formatDateTimeRu(value) : "—");

export default function RawCacheSection() {
  const [stats, setStats] = createSignal<RawStats | null>(null);
  const [storedTtl, setStoredTtl] = createSignal<number | null>(null);
  const [ttlInput, setTtlInput] = createSignal("");
  const [busy, setBusy] = createSignal(false);
  const status = createStatus();
  const steps = createTwoStep<"gc">();

  const load = async () => {
    try {
      const [nextStats, nextTtl] = await Promise.all([raw_get_stats<RawStats>(), raw_get_ttl_months()]);
      setStats(nextStats);
      setStoredTtl(nextTtl);
      setTtlInput(nextTtl === null ? "" : String(nextTtl));
    } catch (failure) {
      status.error(`Ошибка загрузки: ${errorText(failure)}`);
    }
  };
  onMount(() => void load());

  /** Runs one action busy and reloads after it; a failure shows "Ошибка: " and the text. */
  const act = async (run: () => Promise<string>) => {
    setBusy(true);
    try {
      status.success(await run());
      await load();
    } catch (failure) {
      status.error(withErrorPrefix("Ошибка: ", errorText(failure)));
    } finally {
      setBusy(false);
    }
  };

  const saveTtl = () => {
    const months = ttlMonthsFrom(ttlInput());
    if (months === null) {
      status.error(TTL_ERROR);
      return;
    }
    void act(async () => {
      await raw_set_ttl_months(months);
      return ttlSavedText(months);
    });
  };

  // The clean-up goes by the stored retention: an unsaved input changes nothing it deletes. Its
  // button is disabled while no retention of a month or more is stored.
  const gcByTtl = () => {
    const months = storedTtl();
    if (!usableTtl(months)) return;
    void act(async () => {
      const report = await raw_gc_by_ttl<{ deleted: number; bytes_freed: number }>(months);
      return report.deleted === 0
        ? `Старого raw cache не нашлось (старше ${months} мес.).`
        : `Удалено: ${countRu(report.deleted, "файл", "файла", "файлов")}, освобождено ${formatBytes(report.bytes_freed)}.`;
    });
  };

  const gcOrphans = () =>
    act(async () => {
      const { deleted } = await raw_gc_orphans<{ deleted: number }>();
      return deleted === 0 ? "Orphan-файлов не найдено — raw_index согласован с диском." : `Удалено orphan-файлов: ${deleted}.`;
    });

  return (
    <section class={page.section}>
      <h2 class={page.sectionTitle}>🗂️ Raw cache</h2>
      <p class={page.sectionDesc}>
        Сжатый кэш необработанных ответов WB API и банковских выписок. Используется для пересчёта производных таблиц без повторной
        загрузки с серверов (Phase 2 «Пересчитать историю»).
      </p>
      <div class={page.infoBox}>
        📖 <b>Что хранится.</b> Каждый успешный запрос к WB API (финансовый отчёт, заказы, реклама, аналитика, остатки, поставки) и
        каждая импортированная банковская выписка четырёх банков хранятся отдельным сжатым blob'ом (zstd, примерно в 3–5 раз меньше)
        в папке <code>raw_cache/</code> vault'а. Blob'ы уникальны по SHA-256, поэтому повторная синхронизация того же диапазона ничего
        не добавляет. <b>TTL.</b> Можно задать удаление raw-ответов старше N месяцев; оно выполняется только кнопкой ниже, не по
        расписанию.
      </div>
      <Show when={stats()}>
        {(shown) => (
          <div class={styles.panel}>
            <div class={styles.cell}>
              <div class={styles.cellLabel}>Файлов в кэше</div>
              <div class={styles.cellValue}>{shown().total_files}</div>
            </div>
            <div class={styles.cell}>
              <div class={styles.cellLabel}>Размер на диске</div>
              <div class={styles.cellValue}>{formatBytes(shown().total_size_bytes)}</div>
            </div>
            <div class={styles.cell}>
              <div class={styles.cellLabel}>Последняя запись</div>
              <div class={styles.cellValue}>{timeOrDash(shown().latest_fetched_at)}</div>
            </div>
          </div>
        )}
      </Show>
      <Show
        when={(stats()?.per_endpoint.length ?? 0) > 0}
        fallback={
          <p class={page.muted}>
            Raw cache пока пуст. Запустите синхронизацию или импорт банковской выписки — каждый успешный fetch / parse будет записан
            сюда.
          </p>
        }
      >
        <table class={page.table}>
          <thead>
            <tr>
              <th>Endpoint</th>
              <th>Записей</th>
              <th>Размер</th>
              <th>Последний fetch</th>
            </tr>
          </thead>
          <tbody>
            <For each={stats()?.per_endpoint}>
              {(row) => (
                <tr>
                  <td class={styles.mono}>{row.endpoint}</td>
                  <td>{row.count}</td>
                  <td>{formatBytes(row.size_bytes)}</td>
                  <td>{timeOrDash(row.latest_fetched_at)}</td>
                </tr>
              )}
            </For>
          </tbody>
        </table>
      </Show>
      <div class={page.formRow}>
        <span>Удалять raw старше:</span>
        <input
          type="number"
          min="0"
          max={MAX_TTL_MONTHS}
          step="1"
          placeholder="не задано"
          class={page.inputSmall}
          value={ttlInput()}
          disabled={busy()}
          onInput={(event) => setTtlInput(event.currentTarget.value)}
        />
        <span>мес.</span>
        <button type="button" class={page.btnPrimary} disabled={busy()} onClick={saveTtl}>
          💾 Сохранить TTL
        </button>
        <Show when={storedTtl() !== null}>
          <span class={page.muted}>(текущий: {storedTtl()} мес.)</span>
        </Show>
      </div>
      <div class={page.formRow}>
        <TwoStepButton
          steps={steps}
          action="gc"
          label="🧹 Очистить старше TTL"
          armedLabel="Подтвердить очистку TTL"
          title={usableTtl(storedTtl()) ? `Удалить raw старше ${storedTtl()} мес.` : "Сначала задайте TTL ≥ 1 месяца и сохраните"}
          disabled={busy() || !usableTtl(storedTtl())}
          onRun={gcByTtl}
        />
        <button
          type="button"
          class={page.btnSecondary}
          title="Найти и удалить файлы в raw_cache/ без соответствующей строки в raw_index"
          disabled={busy()}
          onClick={() => void gcOrphans()}
        >
          🔍 Найти orphan files
        </button>
        <button type="button" class={page.btnSecondary} disabled={busy()} onClick={() => void load()}>
          🔄 Обновить
        </button>
      </div>
      <StatusLine status={status} />
    </section>
  );
}
