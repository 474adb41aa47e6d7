// Replacing the vault's database with the content of an exported archive, after a second click.
import { createSignal, Show } from "solid-js";
import { vault_import } from "../../../api/commands";
import { formatBytes, formatDateTimeRu } from "../../../shared/format";
import { errorText } from "../../../shared/errorPrefix";
import { createStatus, StatusLine } from "../conventions";
import { createTwoStep, TwoStepButton } from "../twoStep";
import { importDoneText, importFailureText, rowsInTables, type VaultImportReport } from "./archive";
import page from "../SettingsPage.module.css";
import styles from "./DatabaseTab.module.css";

export default function VaultImportSection() {
  const [file, setFile] = createSignal<File | null>(null);
  const [replaceExisting, setReplaceExisting] = createSignal(false);
  const [allowOtherVault, setAllowOtherVault] = createSignal(false);
  const [running, setRunning] = createSignal(false);
  const [report, setReport] = createSignal<VaultImportReport | null>(null);
  const status = createStatus();
  const steps = createTwoStep<"import">();

  const choose = (chosen: File | null) => {
    setFile(chosen);
    steps.disarm();
    setReport(null);
    status.clear();
  };

  const run = async () => {
    const archive = file();
    if (!archive) return;
    setRunning(true);
    try {
      // The wrapper streams the bytes into the request; the page never holds them as one JSON text.
      const next = await vault_import<VaultImportReport>(archive, replaceExisting(), allowOtherVault());
      setReport(next);
      setFile(null);
      status.success(importDoneText(next));
    } catch (failure) {
      status.error(importFailureText(errorText(failure)));
    } finally {
      setRunning(false);
    }
  };

  const flag = (label: string, value: () => boolean, set: (on: boolean) => void) => (
    <label class={page.checkboxLabel}>
      <input
        type="checkbox"
        checked={value()}
        disabled={running()}
        onChange={(event) => {
          set(event.currentTarget.checked);
          steps.disarm();
        }}
      />
      {label}
    </label>
  );

  return (
    <section class={page.section}>
      <h2 class={page.sectionTitle}>Импорт Vault из ZIP</h2>
      <p class={page.sectionDesc}>
        Восстановление БД из архива, созданного через «Экспорт Vault». Например: перенос данных с другой машины, восстановление из
        бэкапа после сбоя, применение архива от поддержки.
      </p>
      <div class={page.warningBox}>
        ⚠️ <b>Деструктивная операция.</b> Импорт полностью заменяет текущую <code>primary.db</code>. Перед ним система делает
        автоматический snapshot <code>auto_pre_import_&lt;ts&gt;</code>, который можно восстановить в разделе snapshots выше; прежняя
        база также сохраняется как <code>primary_pre_import_&lt;ts&gt;.db</code> в папке <code>data/</code>.
      </div>
      <div class={page.formRow}>
        <label class={page.formLabel}>
          ZIP-файл:{" "}
          <input
            type="file"
            accept=".zip"
            data-testid="vault-import-file"
            disabled={running()}
            onChange={(event) => choose(event.currentTarget.files?.[0] ?? null)}
          />
        </label>
        <Show when={file()}>
          {(chosen) => (
            <span>
              📄 {chosen().name} ({formatBytes(chosen().size)})
            </span>
          )}
        </Show>
      </div>
      <div class={page.formRow}>
        {flag("Заменить существующую БД (если в ней уже есть данные)", replaceExisting, setReplaceExisting)}
        {flag("Разрешить импорт из чужого vault'а (с другого vault_id)", allowOtherVault, setAllowOtherVault)}
      </div>
      <div class={page.formRow}>
        <TwoStepButton
          steps={steps}
          action="import"
          label="📥 Импортировать Vault"
          armedLabel="Подтвердить импорт"
          runningLabel="⏳ Импорт..."
          running={running()}
          disabled={!file()}
          idleClass={page.btnPrimary}
          onRun={() => void run()}
        />
      </div>
      <Show when={report()}>
        {(shown) => (
          <div class={styles.donePanel}>
            <b>✓ Последний импорт</b>
            <div>
              Архив vault_id: <span class={styles.mono}>{shown().archive_vault_id}</span>
            </div>
            <div>Архив schema: v{shown().archive_schema_version}</div>
            <div>
              Архив создан: {formatDateTimeRu(shown().archive_exported_at)} (app v{shown().archive_app_version})
            </div>
            <Show when={shown().applied_migrations.length > 0}>
              <div>Миграции при импорте: v{shown().applied_migrations.join(", v")}</div>
            </Show>
            <div>Импортировано: {rowsInTables(shown().imported_row_counts)}</div>
            <Show when={shown().replaced_primary_stash}>
              {(stash) => (
                <div>
                  Старая БД сохранена: <span class={styles.mono}>{stash()}</span>
                </div>
              )}
            </Show>
          </div>
        )}
      </Show>
      <StatusLine status={status} />
    </section>
  );
}
