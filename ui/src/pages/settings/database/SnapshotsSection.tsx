// The vault's state and its database snapshots: create one with a note, verify, restore or delete
// one, prune old automatic ones and check the live database, whose checks it shows as they run.
import { createSignal, For, onCleanup, onMount, Show } from "solid-js";
import {
  vault_create_snapshot,
  vault_delete_snapshot,
  vault_gc_snapshots,
  vault_get_status,
  vault_integrity_check,
  vault_list_snapshots,
  vault_restore_snapshot,
  vault_verify_snapshot,
} from "../../../api/commands";
import { onIntegrityCheckProgress } from "../../../api/events";
import { formatBytes, formatDateTimeRu, formatPercent } from "../../../shared/format";
import { errorText } from "../../../shared/errorPrefix";
import { vaultFailureText } from "../../../shared/vaultFailure";
import { createStatus, StatusLine } from "../conventions";
import { createTwoStep, TwoStepButton } from "../twoStep";
import { integrityText } from "./progress";
import {
  gcText,
  isAutomatic,
  SNAPSHOT_BUDGET_BYTES,
  usageColour,
  usagePercent,
  type CheckReport,
  type GcReport,
  type SnapshotRow,
  type VaultStatus,
} from "./usage";
import page from "../SettingsPage.module.css";
import styles from "./DatabaseTab.module.css";

export default function SnapshotsSection() {
  const [vault, setVault] = createSignal<VaultStatus | null>(null);
  const [snapshots, setSnapshots] = createSignal<SnapshotRow[]>([]);
  const [busy, setBusy] = createSignal(false);
  const [note, setNote] = createSignal("");
  // The check of the live database under way, and the stage it told last.
  const [checking, setChecking] = createSignal(false);
  const [stage, setStage] = createSignal<string | null>(null);
  const status = createStatus();
  // Keys "delete:<id>" and "restore:<id>": one armed action for the whole list.
  const steps = createTwoStep<string>();

  const load = async () => {
    try {
      const [nextVault, nextSnapshots] = await Promise.all([vault_get_status<VaultStatus>(), vault_list_snapshots<SnapshotRow[]>()]);
      setVault(nextVault);
      setSnapshots(nextSnapshots);
    } catch (failure) {
      status.error(`Ошибка загрузки: ${vaultFailureText(errorText(failure))}`);
    }
  };
  onMount(() => {
    void load();
    const subscribed = onIntegrityCheckProgress((event) => {
      if (checking()) setStage(event.stage);
    });
    onCleanup(() => void subscribed.then((unsubscribe) => unsubscribe()));
  });

  /** Runs one action busy; its answer's text becomes the status, a failure the prefix and its text. */
  const act = async (run: () => Promise<{ text: string; ok?: boolean }>, failurePrefix: string, reload = true) => {
    setBusy(true);
    try {
      const { text, ok = true } = await run();
      if (ok) status.success(text);
      else status.error(text);
      if (reload) await load();
    } catch (failure) {
      status.error(`${failurePrefix}${vaultFailureText(errorText(failure))}`);
    } finally {
      setBusy(false);
    }
  };

  const create = () =>
    act(async () => {
      const id = await vault_create_snapshot(note().trim() || null);
      setNote("");
      return { text: `Snapshot создан: ${id}` };
    }, "Ошибка создания: ");

  const verify = (id: string) =>
    act(async () => {
      const report = await vault_verify_snapshot<CheckReport>(id);
      return report.ok
        ? { text: `✓ Snapshot ${id} цел (${report.duration_ms} мс)` }
        : { text: `✗ Snapshot ${id} повреждён: ${report.errors.join(", ")}`, ok: false };
    }, "Ошибка проверки: ");

  const remove = (id: string) =>
    act(async () => {
      await vault_delete_snapshot(id);
      return { text: `Snapshot ${id} удалён` };
    }, "Ошибка удаления: ");

  const restore = (id: string) =>
    act(async () => {
      await vault_restore_snapshot(id);
      return {
        text: `Snapshot ${id} восстановлен. БД переключена на восстановленное состояние — рекомендуется перезапустить приложение чтобы UI-кэши (дашборды, графики) перечитали данные.`,
      };
    }, "Ошибка восстановления: ");

  const prune = () => act(async () => ({ text: gcText(await vault_gc_snapshots<GcReport>()) }), "Ошибка очистки: ");

  const checkIntegrity = () =>
    act(
      async () => {
        setStage(null);
        setChecking(true);
        try {
          const report = await vault_integrity_check<CheckReport>();
          return report.ok
            ? { text: `✓ Целостность primary.db подтверждена (${report.duration_ms} мс)` }
            : { text: `✗ Целостность нарушена: ${report.errors.join(", ")}`, ok: false };
        } finally {
          setChecking(false);
        }
      },
      "Ошибка проверки: ",
      false,
    );

  const percent = () => usagePercent(vault());

  return (
    <section class={page.section}>
      <h2 class={page.sectionTitle}>Резервные копии (snapshots)</h2>
      <p class={page.sectionDesc}>
        Snapshot — сжатая копия primary.db на определённый момент времени. Используется для восстановления при повреждении или
        ошибке миграции.
      </p>
      <div class={page.infoBox}>
        📖 <b>Как это работает.</b> Перед каждой миграцией схемы приложение автоматически делает snapshot; если миграция не удалась,
        база откатывается к последнему из них. Ручные snapshot'ы никогда не удаляются автоматически. Хранится не больше 5
        автоматических snapshot'ов (более старые удаляются при создании новых), а все копии вместе — до 2 GB.
      </div>
      <Show when={vault()}>
        {(shown) => (
          <div class={styles.panel}>
            <div class={styles.cell}>
              <div class={styles.cellLabel}>Схема</div>
              <div class={styles.cellValue}>v{shown().schema_version}</div>
              <div class={styles.small}>{shown().path}</div>
            </div>
            <div class={styles.cell}>
              <div class={styles.cellLabel}>primary.db</div>
              <div class={styles.cellValue}>{formatBytes(shown().primary_db_size_bytes)}</div>
            </div>
            <div class={styles.cell}>
              <div class={styles.cellLabel}>Использовано snapshot'ами</div>
              <div class={styles.cellValue}>
                {`${formatBytes(shown().snapshots_size_bytes)} / ${formatBytes(SNAPSHOT_BUDGET_BYTES)} (${formatPercent(percent())})`}
              </div>
              <div class={styles.bar}>
                <div
                  class={styles.barFill}
                  data-testid="snapshot-usage"
                  style={{ width: `${percent()}%`, background: usageColour(percent()) }}
                />
              </div>
              <div class={styles.small}>Snapshot'ов: {shown().snapshot_count}</div>
            </div>
          </div>
        )}
      </Show>
      <div class={page.formRow}>
        <input
          class={page.input}
          placeholder="Примечание (опционально)"
          value={note()}
          disabled={busy()}
          onInput={(event) => setNote(event.currentTarget.value)}
        />
        <button type="button" class={page.btnPrimary} disabled={busy()} onClick={() => void create()}>
          📸 Создать snapshot
        </button>
        <button type="button" class={page.btnSecondary} disabled={busy()} onClick={() => void prune()}>
          🧹 Очистить старые
        </button>
        <button type="button" class={page.btnSecondary} disabled={busy()} onClick={() => void checkIntegrity()}>
          🔍 Проверить целостность БД
        </button>
        <button type="button" class={page.btnSecondary} disabled={busy()} onClick={() => void load()}>
          🔄 Обновить
        </button>
      </div>
      <Show when={checking()}>
        <p class={page.sectionDesc} role="status">
          {integrityText(stage())}
        </p>
      </Show>
      <Show
        when={snapshots().length > 0}
        fallback={<p class={page.muted}>Snapshot'ов пока нет. Создайте вручную или дождитесь первой миграции.</p>}
      >
        <table class={page.table}>
          <thead>
            <tr>
              <th>Тип</th>
              <th>ID / Причина</th>
              <th>Создан</th>
              <th>Схема</th>
              <th>Размер</th>
              <th>Примечание</th>
              <th>Целостность</th>
              <th>Действия</th>
            </tr>
          </thead>
          <tbody>
            <For each={snapshots()}>
              {(snapshot) => (
                <tr>
                  <td>
                    <span class={isAutomatic(snapshot.id) ? styles.badgeAuto : styles.badgeManual}>
                      {isAutomatic(snapshot.id) ? "AUTO" : "MANUAL"}
                    </span>
                  </td>
                  <td>
                    <div class={styles.mono}>{snapshot.id}</div>
                    <div class={styles.small}>{snapshot.reason}</div>
                  </td>
                  <td>{formatDateTimeRu(snapshot.created_at)}</td>
                  <td>v{snapshot.schema_version}</td>
                  <td>
                    <div>{formatBytes(snapshot.compressed_bytes)}</div>
                    <div class={styles.small}>(из {formatBytes(snapshot.size_bytes)})</div>
                  </td>
                  <td>{snapshot.note ?? "—"}</td>
                  <td>
                    <IntegrityCell snapshot={snapshot} />
                  </td>
                  <td>
                    <div class={page.actions}>
                      <button
                        type="button"
                        class={page.btnEdit}
                        title="Проверить целостность snapshot'а"
                        disabled={busy()}
                        onClick={() => void verify(snapshot.id)}
                      >
                        Проверить
                      </button>
                      <TwoStepButton
                        steps={steps}
                        action={`restore:${snapshot.id}`}
                        label="Восстановить"
                        armedLabel="Подтвердить"
                        title="Заменить текущую primary.db этим snapshot'ом (требует перезапуск)"
                        idleClass={page.btnEdit}
                        disabled={busy()}
                        onRun={() => void restore(snapshot.id)}
                      />
                      <TwoStepButton
                        steps={steps}
                        action={`delete:${snapshot.id}`}
                        label="Удалить"
                        armedLabel="Удалить?"
                        idleClass={page.btnDanger}
                        disabled={busy()}
                        onRun={() => void remove(snapshot.id)}
                      />
                    </div>
                  </td>
                </tr>
              )}
            </For>
          </tbody>
        </table>
      </Show>
      <StatusLine status={status} />
    </section>
  );
}

function IntegrityCell(props: { snapshot: SnapshotRow }) {
  return (
    <Show when={props.snapshot.integrity_verified_at} fallback={<span class={page.muted}>не проверен</span>}>
      {(verifiedAt) => (
        <Show when={props.snapshot.integrity_ok} fallback={<span class={styles.bad}>✗ ПОВРЕЖДЁН</span>}>
          <span class={styles.ok} title={formatDateTimeRu(verifiedAt())}>
            ✓ OK
          </span>
        </Show>
      )}
    </Show>
  );
}
