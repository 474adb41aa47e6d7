// The route "/recovery": why the database could not be opened at start, and the snapshots that
// can be verified and restored over it.
import { createSignal, For, onMount, Show } from "solid-js";
import { recovery_get_state, recovery_restore_snapshot, vault_list_snapshots, vault_verify_snapshot } from "../../api/commands";
import type { SnapshotEntry } from "../../shared/snapshotEntry";
import { vaultFailureText } from "../../shared/vaultFailure";
import { reasonExplanation, reasonTitle, restoreQuestion, snapshotMeta, type RecoveryRecord } from "./recovery";
import styles from "./RecoveryPage.module.css";

export default function RecoveryPage() {
  const [record, setRecord] = createSignal<RecoveryRecord | null>(null);
  const [snapshots, setSnapshots] = createSignal<SnapshotEntry[]>([]);
  const [selected, setSelected] = createSignal<string | null>(null);
  const [verifying, setVerifying] = createSignal<string | null>(null);
  const [restoring, setRestoring] = createSignal(false);
  const [restored, setRestored] = createSignal(false);
  const [error, setError] = createSignal<string | null>(null);
  const [loading, setLoading] = createSignal(true);

  onMount(async () => {
    setLoading(true);
    setError(null);
    try {
      const [state, list] = await Promise.all([recovery_get_state<RecoveryRecord>(), vault_list_snapshots<SnapshotEntry[]>()]);
      setRecord(state);
      setSnapshots(list);
    } catch (failure) {
      setError(String(failure));
    } finally {
      setLoading(false);
    }
  });

  const verify = async (id: string) => {
    setVerifying(id);
    setError(null);
    try {
      await vault_verify_snapshot(id);
      // The native side stored the result in the index; the reloaded row shows it.
      setSnapshots(await vault_list_snapshots<SnapshotEntry[]>());
    } catch (failure) {
      setError(`Проверка не удалась: ${vaultFailureText(String(failure))}`);
    } finally {
      // Only the last started check shows as running.
      if (verifying() === id) setVerifying(null);
    }
  };

  const restore = async () => {
    const id = selected();
    if (id === null || restoring()) return;
    if (!window.confirm(restoreQuestion(id))) return;
    setRestoring(true);
    setError(null);
    try {
      await recovery_restore_snapshot(id);
      setRestored(true);
    } catch (failure) {
      setError(`Восстановление не удалось: ${vaultFailureText(String(failure))}`);
    } finally {
      setRestoring(false);
    }
  };

  const snapshotList = () => (
    <Show
      when={snapshots().length > 0}
      fallback={
        <p class={styles.noSnapshots}>
          Нет доступных snapshot'ов. Восстановить нечем.
          <br />
          <br />
          Выход: закройте приложение, удалите <code>data/primary.db</code> (+ siblings), запустите снова — будет создана
          чистая БД.
        </p>
      }
    >
      <div class={styles.list} role="radiogroup">
        <For each={snapshots()}>
          {(snapshot) => (
            <label class={styles.row} classList={{ [styles.rowSelected]: selected() === snapshot.id }}>
              <input
                type="radio"
                name="snapshot"
                value={snapshot.id}
                checked={selected() === snapshot.id}
                onChange={() => setSelected(snapshot.id)}
              />
              <div class={styles.rowText}>
                <div class={styles.rowId}>
                  {snapshot.id}
                  <Show when={snapshot.integrity_ok === true}>
                    <span class={styles.badgeOk}>✓ проверен</span>
                  </Show>
                  <Show when={snapshot.integrity_ok === false}>
                    <span class={styles.badgeFailed}>✗ проверка провалилась</span>
                  </Show>
                </div>
                <div class={styles.meta}>{snapshotMeta(snapshot)}</div>
                <Show when={snapshot.note}>
                  <div class={styles.note}>📝 {snapshot.note}</div>
                </Show>
              </div>
              <button
                type="button"
                class={styles.button}
                disabled={verifying() === snapshot.id}
                onClick={(event) => {
                  // Checking a row does not choose it.
                  event.preventDefault();
                  event.stopPropagation();
                  void verify(snapshot.id);
                }}
              >
                {verifying() === snapshot.id ? "…" : "Проверить"}
              </button>
            </label>
          )}
        </For>
      </div>
      <button
        type="button"
        class={styles.primaryButton}
        disabled={selected() === null || restoring()}
        onClick={() => void restore()}
      >
        {restoring() ? "Восстанавливаем…" : "Восстановить выбранный"}
      </button>
    </Show>
  );

  return (
    <div class={styles.page}>
      <div class={styles.card}>
        <Show when={!loading()} fallback={<p>Загрузка информации о восстановлении…</p>}>
          <Show
            when={record()}
            fallback={<p>Recovery mode не активен. Если вы оказались здесь намеренно — app работает штатно.</p>}
          >
            {(shown) => (
              <>
                <div class={styles.alert} role="alert">
                  <span class={styles.alertIcon}>⚠️</span>
                  <div>
                    <h1 class={styles.alertTitle}>{reasonTitle(shown().reason)}</h1>
                    <div>
                      Ошибка на шаге: <code>{shown().failed_step}</code>
                    </div>
                  </div>
                </div>
                <p class={styles.explanation}>{reasonExplanation(shown().reason)}</p>
                <Show
                  when={restored()}
                  fallback={
                    <>
                      <h2 class={styles.heading}>Выберите snapshot для восстановления</h2>
                      {snapshotList()}
                    </>
                  }
                >
                  <div class={styles.success} role="status">
                    <div class={styles.successTitle}>✓ Восстановление выполнено</div>
                    <p>
                      База данных заменена содержимым snapshot'а. Закройте приложение и запустите его снова — при
                      следующем старте будут открыты восстановленные данные.
                    </p>
                  </div>
                </Show>
                <Show when={error()}>
                  <div class={styles.error} role="alert">
                    {error()}
                  </div>
                </Show>
                <p class={styles.footer}>
                  Для диагностики пришлите в поддержку файл <code>logs/startup.jsonl</code> из Vault'а.
                </p>
              </>
            )}
          </Show>
        </Show>
      </div>
    </div>
  );
}
