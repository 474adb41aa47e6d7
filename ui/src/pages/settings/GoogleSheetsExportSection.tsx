// The settings tab "Экспорт": one upload of the normalised metrics into the connected Google
// spreadsheet. Connecting the account is not offered here.
import { createSignal } from "solid-js";
import { export_to_google_sheets } from "../../api/commands";
import { createStatus, StatusLine } from "./conventions";
import { errorText, withErrorPrefix } from "../../shared/errorPrefix";
import styles from "./SettingsPage.module.css";

export default function GoogleSheetsExportSection() {
  const [running, setRunning] = createSignal(false);
  const status = createStatus();

  const run = async () => {
    setRunning(true);
    status.clear();
    try {
      await export_to_google_sheets("normalized_metrics");
      status.success("Данные успешно экспортированы в Google Sheets");
    } catch (failure) {
      status.error(withErrorPrefix("Ошибка: ", errorText(failure)));
    } finally {
      setRunning(false);
    }
  };

  return (
    <section class={styles.section}>
      <h2 class={styles.sectionTitle}>Экспорт в Google Sheets</h2>
      <p class={styles.sectionDesc}>
        Экспортируйте нормализованные метрики из локальной базы данных в Google Sheets. Для этого необходимо предварительно подключить
        Google Sheets на странице Синхронизация.
      </p>
      <div class={styles.infoBox}>
        📖 <b>Для чего?</b> Разовая выгрузка текущего состояния базы для анализа в другом месте: дашборды отчётов, передача
        бухгалтеру, запасная копия. Выгружается всё сразу — метрика × дата × SKU. Повторный экспорт перезаписывает листы, записанные
        ранее. Для постоянной подпитки лучше обращаться к API WB прямо из скриптов самой таблицы.
      </div>
      <button type="button" class={styles.btnPrimary} disabled={running()} onClick={() => void run()}>
        {running() ? "Экспорт..." : "Экспорт в Google Sheets"}
      </button>
      <StatusLine status={status} />
    </section>
  );
}
