// Writing chosen database tables as CSV files into a new folder of the vault.
import { createSignal, For, Show } from "solid-js";
import { export_csv, open_file_in_system } from "../../../api/commands";
import { countRu, formatBytes, formatCount, pluralRu } from "../../../shared/format";
import { errorText } from "../../../shared/errorPrefix";
import { createStatus, StatusLine } from "../conventions";
import { ALL_CSV_TABLES, CSV_GROUPS, groupAllChosen, toggleGroup, toggleTable, type CsvReport } from "./csvTables";
import page from "../SettingsPage.module.css";
import styles from "./DatabaseTab.module.css";

const tablesText = (count: number) => countRu(count, "таблица", "таблицы", "таблиц");

export function csvDoneText(report: CsvReport): string {
  const skipped = report.skipped_missing.length;
  return (
    `✅ Экспорт завершён: ${countRu(report.files.length, "файл", "файла", "файлов")}, ${formatCount(report.total_rows)} ${pluralRu(report.total_rows, "строка", "строки", "строк")} (${formatBytes(report.total_size_bytes)}).` +
    (skipped > 0 ? ` ${tablesText(skipped)} ${pluralRu(skipped, "пропущена", "пропущены", "пропущено")} (отсутствуют в БД).` : "")
  );
}

export default function CsvExportSection() {
  const [chosen, setChosen] = createSignal<string[]>([]);
  const [running, setRunning] = createSignal(false);
  const [report, setReport] = createSignal<CsvReport | null>(null);
  const status = createStatus();

  const run = async () => {
    if (chosen().length === 0) {
      status.error("Выберите хотя бы одну таблицу.");
      return;
    }
    setRunning(true);
    status.clear();
    setReport(null);
    try {
      const next = await export_csv<CsvReport>(chosen());
      setReport(next);
      status.success(csvDoneText(next));
    } catch (failure) {
      status.error(`Ошибка экспорта: ${errorText(failure)}`);
    } finally {
      setRunning(false);
    }
  };

  const openFolder = async (path: string) => {
    try {
      await open_file_in_system(path);
    } catch (failure) {
      status.error(`Не удалось открыть папку: ${errorText(failure)}`);
    }
  };

  return (
    <section class={page.section}>
      <h2 class={page.sectionTitle}>📊 Экспорт CSV</h2>
      <p class={page.sectionDesc}>
        Выбранные таблицы выгружаются в CSV (UTF-8 с BOM, RFC 4180) — файлы открываются без потери кириллицы в Excel, Google Sheets,
        LibreOffice и pandas. Каждый запуск создаёт новую папку <code>&lt;vault&gt;/exports/csv_&lt;ts&gt;/</code>.
      </p>
      <div class={page.infoBox}>
        📖 <b>Когда использовать.</b> Анализ вне приложения, передача данных бухгалтеру или в налоговую, проверка того, что реально
        лежит в таблице. Поля с запятой, кавычкой или переводом строки берутся в кавычки; NULL становится пустым полем; значения
        BLOB заменяются меткой <code>&lt;BLOB:N bytes&gt;</code>.
      </div>
      <div class={page.formRow}>
        <span>
          Выбрано: <b>{chosen().length}</b> {pluralRu(chosen().length, "таблица", "таблицы", "таблиц")}
        </span>
        <button type="button" class={page.btnSecondary} disabled={running()} onClick={() => setChosen([...ALL_CSV_TABLES])}>
          Выбрать всё
        </button>
        <button type="button" class={page.btnSecondary} disabled={running()} onClick={() => setChosen([])}>
          Снять всё
        </button>
      </div>
      <div class={styles.grid}>
        <For each={CSV_GROUPS}>
          {(group) => (
            <div class={styles.card} role="group" aria-label={group.title}>
              <div class={styles.cardHeader}>
                <b>{group.title}</b>
                <button
                  type="button"
                  class={page.btnLink}
                  disabled={running()}
                  onClick={() => setChosen((current) => toggleGroup(current, group))}
                >
                  {groupAllChosen(chosen(), group) ? "снять группу" : "выбрать группу"}
                </button>
              </div>
              <For each={group.tables}>
                {(entry) => (
                  <label class={page.checkboxLabel}>
                    <input
                      type="checkbox"
                      checked={chosen().includes(entry.name)}
                      disabled={running()}
                      onChange={() => setChosen((current) => toggleTable(current, entry.name))}
                    />
                    <span>
                      {entry.label}
                      <br />
                      <span class={`${styles.small} ${styles.mono}`}>{entry.name}</span>
                    </span>
                  </label>
                )}
              </For>
            </div>
          )}
        </For>
      </div>
      <button type="button" class={page.btnPrimary} disabled={running() || chosen().length === 0} onClick={() => void run()}>
        {running() ? "Экспорт идёт…" : `📊 Экспортировать (${tablesText(chosen().length)})`}
      </button>
      <Show when={report()}>
        {(shown) => (
          <div>
            <p>
              <b>Файлы записаны в:</b> <code>{shown().directory}</code>{" "}
              <button type="button" class={page.btnSecondary} onClick={() => void openFolder(shown().directory)}>
                📂 Открыть папку
              </button>
            </p>
            <table class={page.table}>
              <thead>
                <tr>
                  <th>Таблица</th>
                  <th>Строк</th>
                  <th>Размер</th>
                </tr>
              </thead>
              <tbody>
                <For each={shown().files}>
                  {(file) => (
                    <tr>
                      <td class={styles.mono}>{file.table}.csv</td>
                      <td>{formatCount(file.row_count)}</td>
                      <td>{formatBytes(file.size_bytes)}</td>
                    </tr>
                  )}
                </For>
              </tbody>
            </table>
            <Show when={shown().skipped_missing.length > 0}>
              <p class={page.muted}>Пропущены (нет в БД): {shown().skipped_missing.join(", ")}</p>
            </Show>
          </div>
        )}
      </Show>
      <StatusLine status={status} />
    </section>
  );
}
