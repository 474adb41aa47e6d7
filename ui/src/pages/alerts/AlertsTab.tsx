// The notification feed: severity chips, the unread filter, marking read, hiding, and opening
// the screen an entry comes from.
import { createEffect, createSignal, For, on, Show } from "solid-js";
import { notifications_dismiss, notifications_list, notifications_mark_read } from "../../api/commands";
import { PENALTIES_TAB_LABEL, REPUTATION_TAB_LABEL } from "../../shared/labels";
import { alertAge, chipText, SEVERITY_CHIPS, severityIcon, shownAlerts, typeLabel, type AlertNotification, type SeverityFilter } from "./alerts";
import styles from "./AlertsTab.module.css";

// Only the newest entries are ever shown; there is no paging.
const FEED_LIMIT = 200;

export interface AlertsTabProps {
  onOpenSource?: (sourceTable: string, sourceId: string, actionUrl: string | null) => void;
}

export default function AlertsTab(props: AlertsTabProps) {
  const [onlyUnread, setOnlyUnread] = createSignal(false);
  const [filter, setFilter] = createSignal<SeverityFilter>("all");
  const [items, setItems] = createSignal<AlertNotification[]>([]);
  const [loadError, setLoadError] = createSignal<string | null>(null);
  // Loads may overlap; each answer replaces the whole list, so the last to arrive wins.
  const [running, setRunning] = createSignal(0);
  const loading = () => running() > 0;

  const load = async () => {
    setRunning((count) => count + 1);
    try {
      setItems(await notifications_list<AlertNotification[]>(onlyUnread(), FEED_LIMIT, 0));
      setLoadError(null);
    } catch (error) {
      const text = String(error);
      console.error("[AlertsTab] notifications_list failed:", text);
      setLoadError(text);
      setItems([]);
    } finally {
      setRunning((count) => count - 1);
    }
  };

  createEffect(on(onlyUnread, () => void load()));

  const unreadIds = () => items().filter((item) => item.read_at === null).map((item) => item.id);
  const shown = () => shownAlerts(filter(), items());

  /** Runs a change, reloading after it; a failure goes to the console under `failure`. */
  const change = async (run: () => Promise<unknown>, failure: string) => {
    try {
      await run();
    } catch (error) {
      console.error(failure, error);
      return;
    }
    void load();
  };

  const markAllRead = () => {
    const ids = unreadIds();
    if (ids.length === 0) return;
    void change(() => notifications_mark_read(ids), "mark all read failed");
  };

  const openRow = async (item: AlertNotification) => {
    if (item.read_at === null) await change(() => notifications_mark_read([item.id]), "auto mark_read on click failed");
    props.onOpenSource?.(item.source_table, item.source_id, item.action_url);
  };

  return (
    <div class={styles.tab}>
      <div class={styles.explainer}>
        <div class={styles.explainerTitle}>📢 Лента уведомлений</div>
        <p>
          Сюда попадают <b>штрафы и удержания WB</b> (вкладка «{PENALTIES_TAB_LABEL}» в Мониторинге),{" "}
          <b>1-2★ отзывы и падение рейтинга</b> (вкладка «{REPUTATION_TAB_LABEL}») и <b>события автоответчика</b>{" "}
          (отправлено, ошибка, достигнут дневной лимит). Клик по строке открывает источник — отзыв, штраф или
          настройки. Значки: 🚨 критичное (требует внимания), ⚠️ внимание, ℹ️ информация.
        </p>
      </div>

      <div class={styles.toolbar}>
        <div class={styles.filters}>
          <span class={styles.filterLabel}>Уровень:</span>
          <For each={SEVERITY_CHIPS}>
            {(chip) => (
              <button
                type="button"
                class={styles.chip}
                classList={{ [styles.chipActive]: filter() === chip.filter }}
                aria-pressed={filter() === chip.filter}
                onClick={() => setFilter(chip.filter)}
              >
                {chipText(chip, items())}
              </button>
            )}
          </For>
          <label class={styles.unreadToggle}>
            <input type="checkbox" checked={onlyUnread()} onChange={(event) => setOnlyUnread(event.currentTarget.checked)} />
            Только непрочитанные ({unreadIds().length})
          </label>
        </div>
        <div class={styles.actions}>
          <button type="button" class={styles.button} onClick={() => void load()}>
            🔄 Обновить
          </button>
          <button type="button" class={styles.button} disabled={unreadIds().length === 0} onClick={markAllRead}>
            ✓ Прочитано всё
          </button>
        </div>
      </div>

      <Show when={loading()}>
        <div class={styles.loading}>Загрузка…</div>
      </Show>

      <Show when={loadError()}>
        {(error) => (
          <div class={styles.error} role="alert">
            <span>⚠️ Ошибка загрузки: {error()}</span>
            <button type="button" class={styles.button} onClick={() => void load()}>
              Повторить
            </button>
          </div>
        )}
      </Show>

      <Show when={!loading() && loadError() === null && shown().length === 0}>
        <div class={styles.empty}>
          <div class={styles.emptyIcon}>📭</div>
          <div class={styles.emptyTitle}>Нет уведомлений</div>
          <p class={styles.emptyHint}>
            {items().length === 0
              ? `Здесь появятся штрафы и удержания, предупреждения комплаенса, 1-2★ отзывы и события автоответчика. Запустите синхронизацию во вкладке «${PENALTIES_TAB_LABEL}» или «${REPUTATION_TAB_LABEL}» раздела Мониторинг.`
              : "Под текущий фильтр ничего не подходит. Снимите ограничения чтобы увидеть остальные."}
          </p>
        </div>
      </Show>

      <ul class={styles.feed}>
        <For each={shown()}>
          {(item) => {
            const unread = item.read_at === null;
            return (
              <li
                class={styles.row}
                classList={{
                  [styles.critical]: item.severity === "critical",
                  [styles.warning]: item.severity === "warning",
                  [styles.info]: item.severity === "info",
                  [styles.read]: !unread,
                  [styles.clickable]: props.onOpenSource !== undefined,
                }}
                data-id={item.id}
                title={props.onOpenSource ? "Клик — открыть источник + отметить прочитанным" : undefined}
                onClick={props.onOpenSource ? () => void openRow(item) : undefined}
              >
                <span class={styles.severityIcon}>{severityIcon(item.severity)}</span>
                <div class={styles.content}>
                  <div class={styles.rowHeader}>
                    <span class={styles.type}>{typeLabel(item.type)}</span>
                    <span class={styles.age}>{alertAge(item.created_at)}</span>
                    <Show when={unread}>
                      <span class={styles.unreadDot} aria-label="не прочитано" />
                    </Show>
                  </div>
                  <div class={styles.title}>{item.title}</div>
                  <div class={styles.body}>{item.body}</div>
                </div>
                <div class={styles.rowButtons}>
                  <Show when={unread}>
                    <button
                      type="button"
                      class={styles.rowButton}
                      title="Прочитать"
                      onClick={(event) => {
                        event.stopPropagation();
                        void change(() => notifications_mark_read([item.id]), "mark read failed");
                      }}
                    >
                      ✓
                    </button>
                  </Show>
                  <button
                    type="button"
                    class={styles.rowButton}
                    title="Скрыть"
                    onClick={(event) => {
                      event.stopPropagation();
                      void change(() => notifications_dismiss([item.id]), "dismiss failed");
                    }}
                  >
                    ×
                  </button>
                </div>
              </li>
            );
          }}
        </For>
      </ul>
    </div>
  );
}
