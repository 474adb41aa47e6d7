// Writing the vault's database, with its raw cache, into a ZIP archive with a manifest.
import { createSignal, Show } from "solid-js";
import { open_file_in_system, vault_export } from "../../../api/commands";
import { formatBytes, formatDateTimeRu } from "../../../shared/format";
import { errorText } from "../../../shared/errorPrefix";
import { createStatus, StatusLine } from "../conventions";
import { rowsInTables, type ExportReport } from "./archive";
import page from "../SettingsPage.module.css";
import styles from "./DatabaseTab.module.css";

export default function VaultExportSection() {
  const [running, setRunning] = createSignal(false);
  const [report, setReport] = createSignal<ExportReport | null>(null);
  const status = createStatus();

  const run = async () => {
    setRunning(true);
    try {
      const next = await vault_export<ExportReport>(true);
      setReport(next);
      status.success(`ZIP создан: ${formatBytes(next.zip_size_bytes)}`);
    } catch (failure) {
      status.error(`Ошибка экспорта: ${errorText(failure)}`);
    } finally {
      setRunning(false);
    }
  };

  const openArchive = async (path: string) => {
    try {
      await open_file_in_system(path);
    } catch (failure) {
      status.error(`Не удалось открыть файл: ${errorText(failure)}`);
    }
  };

  return (
    <section class={page.section}>
      <h2 class={page.sectionTitle}>Экспорт Vault в ZIP</h2>
      <p class={page.sectionDesc}>
        Сжатый архив с копией primary.db + manifest.json (схема, SHA-256, счётчики строк). Используется для бэкапов, отправки в
        поддержку, переноса между машинами.
      </p>
      <div class={page.infoBox}>
        📖 <b>Что внутри ZIP.</b> <code>manifest.json</code> — метаданные (версия схемы, версия приложения, vault_id, SHA-256 базы,
        число строк каждой таблицы); <code>data/primary.db</code> — согласованная копия базы, сделанная через{" "}
        <code>VACUUM INTO</code>, которая не блокирует приложение во время экспорта. Архив пишется в{" "}
        <code>&lt;vault&gt;/exports/quillon_&lt;id&gt;_&lt;timestamp&gt;.zip</code>.
      </div>
      <div class={page.formRow}>
        <button type="button" class={page.btnPrimary} disabled={running()} onClick={() => void run()}>
          {running() ? "⏳ Экспорт..." : "📦 Экспортировать Vault"}
        </button>
        <Show when={report()}>
          {(shown) => (
            <button type="button" class={page.btnSecondary} onClick={() => void openArchive(shown().path)}>
              📂 Открыть файл
            </button>
          )}
        </Show>
      </div>
      <Show when={report()}>
        {(shown) => (
          <div class={styles.donePanel}>
            <b>✓ Последний экспорт</b>
            <div>
              Файл: <span class={styles.mono}>{shown().path}</span>
            </div>
            <div>
              Размер ZIP: {formatBytes(shown().zip_size_bytes)} (из {formatBytes(shown().primary_db_size_bytes)})
            </div>
            <div>Schema: v{shown().schema_version}</div>
            <div>Содержит: {rowsInTables(shown().row_counts)}</div>
            <div>
              SHA-256: <span class={styles.mono}>{shown().primary_db_sha256}</span>
            </div>
            <div>Время: {formatDateTimeRu(shown().exported_at)}</div>
          </div>
        )}
      </Show>
      <StatusLine status={status} />
    </section>
  );
}
