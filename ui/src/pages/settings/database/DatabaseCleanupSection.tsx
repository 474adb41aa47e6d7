// The tab's danger zone: deleting the marketplace data of a span or all of it, and wiping all that
// belongs to the connected cabinet. Each asks for a second click; one action is armed at a time.
// Clearing everything tells its steps as it goes, which the section shows while it runs.
import { createSignal, For, onCleanup, onMount, Show } from "solid-js";
import { clear_database, wipe_cabinet_data } from "../../../api/commands";
import { onClearDatabaseProgress } from "../../../api/events";
import { createStatus, StatusLine } from "../conventions";
import { createTwoStep, TwoStepButton } from "../twoStep";
import { wipeReportLines, wipeStatusText, type WipeReport } from "./bytesRu";
import { clearingText, type ClearingProgress } from "./progress";
import { errorText, withErrorPrefix } from "../../../shared/errorPrefix";
import page from "../SettingsPage.module.css";
import styles from "./DatabaseTab.module.css";

export default function DatabaseCleanupSection() {
  const [dateFrom, setDateFrom] = createSignal("");
  const [dateTo, setDateTo] = createSignal("");
  const [wiping, setWiping] = createSignal(false);
  const [wipeReport, setWipeReport] = createSignal<WipeReport | null>(null);
  // Which clearing runs: the span's or everything's, whose steps the section shows.
  const [clearing, setClearing] = createSignal<"range" | "all" | null>(null);
  const [progress, setProgress] = createSignal<ClearingProgress | null>(null);
  const status = createStatus();
  const steps = createTwoStep<"range" | "all" | "wipe">();

  onMount(() => {
    const subscribed = onClearDatabaseProgress<ClearingProgress>((event) => {
      if (clearing()) setProgress(event);
    });
    onCleanup(() => void subscribed.then((unsubscribe) => unsubscribe()));
  });

  const clear = async (from: string | null, to: string | null) => {
    setClearing(from === null ? "all" : "range");
    setProgress(null);
    try {
      status.success(await clear_database(from, to));
      return true;
    } catch (failure) {
      status.error(withErrorPrefix("Ошибка: ", errorText(failure)));
      return false;
    } finally {
      setClearing(null);
    }
  };

  const clearSpan = async () => {
    if (await clear(dateFrom(), dateTo())) {
      setDateFrom("");
      setDateTo("");
    }
  };

  const bothDates = () => {
    if (dateFrom() && dateTo()) return true;
    status.error("Укажите обе даты");
    return false;
  };

  const wipe = async () => {
    setWiping(true);
    try {
      const report = await wipe_cabinet_data<WipeReport>();
      setWipeReport(report);
      status.success(wipeStatusText(report));
    } catch (failure) {
      status.error(withErrorPrefix("Ошибка: ", errorText(failure)));
    } finally {
      setWiping(false);
    }
  };

  const dateInput = (value: () => string, set: (text: string) => void) => (
    <input
      type="date"
      class={page.inputSmall}
      value={value()}
      onInput={(event) => {
        set(event.currentTarget.value);
        steps.disarm();
      }}
    />
  );

  return (
    <section class={page.section}>
      <h2 class={page.sectionTitle}>Очистка базы данных</h2>
      <p class={page.sectionDesc}>Удаление загруженных данных из локальной базы. Константы и атрибуты товаров не затрагиваются.</p>
      <div class={page.warningBox}>
        ⚠️ <b>Опасная зона!</b> Кнопки ниже безвозвратно удаляют данные из локальной базы — резервной копии нет, данные придётся
        заново синхронизировать с WB. Используйте при повреждённых данных, смене кабинета или для чистого старта. Константы,
        налоговые настройки и атрибуты товаров удаляются своими кнопками и могут быть сохранены.
      </div>
      <div class={page.dangerZone}>
        <div class={page.dangerBlock}>
          <b>Очистить за период</b>
          <p class={page.dangerDesc}>Удалить данные (метрики, заказы, отчёты, рекламу, остатки, планы) за выбранный период.</p>
          <div class={page.dangerControls}>
            {dateInput(dateFrom, setDateFrom)}
            <span>—</span>
            {dateInput(dateTo, setDateTo)}
            <TwoStepButton
              steps={steps}
              action="range"
              label="Удалить за период"
              armedLabel="Подтвердить удаление"
              disabled={clearing() !== null}
              allowed={bothDates}
              onRun={() => void clearSpan()}
            />
          </div>
        </div>
        <hr class={page.dangerSep} />
        <div class={page.dangerBlock}>
          <b>Очистить ВСЮ базу</b>
          <p class={page.dangerDesc}>
            Удаляет загруженные данные WB (метрики, заказы, отчёты, рекламу, остатки, аналитику, поставки, географию заказов), планы и
            raw cache и сбрасывает курсоры синхронизации. Сохраняются журнал ДДС, события и цели графиков, атрибуты товаров
            (себестоимость), константы и токен WB.
          </p>
          <div class={page.dangerControls}>
            <TwoStepButton
              steps={steps}
              action="all"
              label="Очистить всё"
              armedLabel="Подтвердить полную очистку"
              runningLabel="Очистка..."
              running={clearing() === "all"}
              disabled={clearing() !== null}
              onRun={() => void clear(null, null)}
            />
          </div>
          <Show when={clearing() === "all"}>
            <p class={page.dangerDesc} role="status">
              {clearingText(progress())}
            </p>
          </Show>
        </div>
        <hr class={page.dangerSep} />
        <div class={`${page.dangerBlock} ${styles.strongDanger}`}>
          <b>🔄 Подключить новый кабинет WB</b>
          <p class={page.dangerDesc}>
            <b>Полная очистка при смене кабинета.</b> Удаляет всё, что относится к текущему кабинету: данные WB вместе с raw cache,
            журнал ДДС с правилами маппинга, события графиков, атрибуты товаров, планы, курсоры синхронизации и токен WB — после этого
            страница подключения предложит поле для нового токена. Сохраняются константы, подключение Google, snapshot'ы и профиль
            пользователя. Используйте только при смене кабинета.
          </p>
          <div class={page.dangerControls}>
            <TwoStepButton
              steps={steps}
              action="wipe"
              label="Подключить новый кабинет"
              armedLabel="Я понимаю — удалить все данные кабинета"
              runningLabel="Очистка..."
              running={wiping()}
              disabled={clearing() !== null}
              onArm={() => setWipeReport(null)}
              onRun={() => void wipe()}
            />
          </div>
        </div>
      </div>
      <Show when={wipeReport()}>
        {(report) => (
          <div class={styles.donePanel}>
            <b>✅ Данные кабинета очищены:</b>
            <For each={wipeReportLines(report())}>{(line) => <div>{line}</div>}</For>
            <br />
            <div>Перейдите на главную и подключите новый кабинет.</div>
          </div>
        )}
      </Show>
      <StatusLine status={status} />
    </section>
  );
}
