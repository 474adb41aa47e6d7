// The send queue: entries by status and age, 50 a page, and for a pending one "send now" or
// "cancel", each after the browser's confirmation.
import { For, Show } from "solid-js";
import { cancel_response_queue_entry, send_queue_entry_now } from "../../../api/commands";
import { formatRelativeTime } from "../../../shared/format";
import Pager from "../../../shared/Pager";
import { confirmed } from "../conventions";
import { queueStatusLabel } from "./records";
import { runThenReload } from "./listActions";
import type { QueuePages } from "./queuePages";
import styles from "./ResponseTemplatesTab.module.css";

const STATUS_CLASSES: Record<string, string> = {
  pending: styles.statusPending,
  sending: styles.statusPending,
  sent: styles.statusSent,
  cancelled: styles.statusCancelled,
  failed: styles.statusFailed,
  unconfirmed: styles.statusUnconfirmed,
};

export default function QueueList(props: { pages: QueuePages }) {
  const reload = () => void props.pages.load();
  const act = (question: string, run: () => Promise<unknown>) => {
    if (confirmed(question)) void runThenReload(run, reload);
  };

  return (
    <section class={styles.section}>
      <div class={styles.sectionHeader}>
        <h3 class={styles.sectionTitle}>📤 Очередь отправки</h3>
        <button type="button" class={styles.secondaryBtn} onClick={reload}>
          🔄 Обновить
        </button>
      </div>
      <p class={styles.queueDesc}>
        Записи появляются, когда срабатывает правило с действием «Авто-отправка» при включённом master switch. Фоновый отправщик
        читает эту таблицу раз в минуту и отправляет записи, у которых scheduled_at не позже текущего времени.
      </p>
      <Show when={props.pages.entries().length > 0} fallback={<div class={styles.emptyState}>Очередь пуста. Это нормально пока master switch выключен.</div>}>
        <div class={styles.queueList}>
          <For each={props.pages.entries()}>
            {(entry) => (
              <div class={styles.queueRow} data-testid="queue-row">
                <span class={`${styles.statusBadge} ${STATUS_CLASSES[entry.status] ?? ""}`}>{queueStatusLabel(entry.status)}</span>
                <div class={styles.queueBody}>
                  <div class={styles.queueRendered}>{entry.rendered_text}</div>
                  <div class={styles.queueMeta}>
                    review: <code>{entry.review_id}</code> · scheduled: {formatRelativeTime(entry.scheduled_at)}
                    <Show when={entry.sent_at}>{(sentAt) => <> · отправлено: {formatRelativeTime(sentAt())}</>}</Show>
                    <Show when={entry.error}>
                      {(error) => (
                        <>
                          {" "}
                          · <span class={styles.errorText}>err: {error()}</span>
                        </>
                      )}
                    </Show>
                  </div>
                </div>
                <Show when={entry.status === "pending"}>
                  <div class={styles.queueActions}>
                    <button
                      type="button"
                      class={styles.secondaryBtn}
                      title="Отправить сейчас, минуя задержку"
                      onClick={() => act("Отправить сейчас, минуя задержку?", () => send_queue_entry_now(entry.id))}
                    >
                      ⚡ Сейчас
                    </button>
                    <button
                      type="button"
                      class={styles.dangerBtn}
                      onClick={() => act("Отменить отправку этого ответа?", () => cancel_response_queue_entry(entry.id))}
                    >
                      ✖ Отменить
                    </button>
                  </div>
                </Show>
              </div>
            )}
          </For>
        </div>
        <Pager page={props.pages.page()} pages={props.pages.pages()} busy={props.pages.busy()} onPage={(page) => void props.pages.load(page)} />
      </Show>
    </section>
  );
}
