// Puts answers to all unanswered reviews of one rating into the automatic-answer queue: a
// preview first, then the queueing, and the dialog closes by itself after success.
import { createSignal, Show } from "solid-js";
import { bulk_queue_answers, preview_bulk_queue } from "../../../api/commands";
import { formatCount, pluralRu } from "../../../shared/format";
import { Modal } from "../../../shared/Modal";
import styles from "./ReviewProcessingPanel.module.css";

interface BulkQueueResult {
  queued: number;
  skipped_not_thankable?: number;
  sample_rendered?: string | null;
  auto_send_enabled?: boolean;
}

export interface BulkQueueDialogProps {
  min: number;
  max: number;
  label: string;
  onClose: () => void;
  onDone: () => void;
}

const CLOSE_AFTER_SUCCESS_MS = 1600;

export default function BulkQueueDialog(props: BulkQueueDialogProps) {
  const [preview, setPreview] = createSignal<BulkQueueResult | null>(null);
  const [running, setRunning] = createSignal(false);
  const [result, setResult] = createSignal<BulkQueueResult | null>(null);

  preview_bulk_queue<BulkQueueResult>(props.min, props.max).then(setPreview, (error) => console.error("preview_bulk_queue:", error));

  const queued = () => preview()?.queued ?? 0;
  const confirm = async () => {
    if (running()) return;
    setRunning(true);
    try {
      setResult(await bulk_queue_answers<BulkQueueResult>(props.min, props.max));
      setTimeout(() => props.onDone(), CLOSE_AFTER_SUCCESS_MS);
    } catch (error) {
      console.error("bulk_queue_answers:", error);
    } finally {
      setRunning(false);
    }
  };

  return (
    <Modal
      class={styles.modalBox}
      onClose={() => {
        if (!running()) props.onClose();
      }}
    >
      <div class={styles.modalHead}>Поставить в очередь автоответа — {props.label}</div>
      <div class={styles.modalBody}>
        <Show
          when={result()}
          fallback={
            <Show when={preview()} fallback={<p>Считаю…</p>}>
              {(shown) => (
                <>
                  <p>
                    Будет поставлено в очередь автоответа: <b>{formatCount(shown().queued)}</b>{" "}
                    {pluralRu(shown().queued, "отзыв", "отзыва", "отзывов")}.
                  </p>
                  <Show when={(shown().skipped_not_thankable ?? 0) > 0}>
                    <p class={styles.muted}>Пропущено (нужен человек / спам): {formatCount(shown().skipped_not_thankable)}.</p>
                  </Show>
                  <Show when={shown().sample_rendered}>
                    {(sample) => (
                      <p class={styles.bulkSample}>
                        Пример ответа:
                        <br />«{sample()}»
                      </p>
                    )}
                  </Show>
                  <p class={styles.bulkNote}>
                    Отправляется только при <b>включённом</b> автоответчике, ≤50–200 в день (лимит WB). Сейчас ответы просто встанут в очередь —
                    их можно отменить до отправки.
                  </p>
                </>
              )}
            </Show>
          }
        >
          {(done) => (
            <>
              <p class={styles.bulkOk}>✅ Поставлено в очередь: {formatCount(done().queued)}</p>
              <Show when={done().auto_send_enabled === false}>
                <p class={styles.bulkWarn}>
                  ⚠️ Автоответчик <b>ВЫКЛ</b> — ответы ждут в очереди и не отправляются. Включи автоответчик в шапке, чтобы начать отправку.
                  Любую запись можно отменить из очереди.
                </p>
              </Show>
            </>
          )}
        </Show>
      </div>
      <div class={styles.modalFoot}>
        <button type="button" class={styles.cockBtnGhost} onClick={() => props.onClose()}>
          {result() ? "Закрыть" : "Отмена"}
        </button>
        <Show when={!result()}>
          <button type="button" class={styles.cockBtn} disabled={running() || queued() === 0} onClick={() => void confirm()}>
            {running() ? "Ставлю…" : `Поставить ${queued()} в очередь`}
          </button>
        </Show>
      </div>
    </Modal>
  );
}
