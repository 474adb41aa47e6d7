// The route "/": connecting the Wildberries account, the article refresh, the three ways to start
// a synchronisation, its progress and cancellation, and the log that `SyncStore` collects. The
// work runs natively; this page starts it (syncActions.ts) and draws the store's state.
import { createSignal, For, onCleanup, onMount, Show, type JSX } from "solid-js";
import { get_unique_skus, type AppStatus } from "../../api/commands";
import { openUrl } from "../../api/opener";
import { withErrorPrefix } from "../../shared/errorPrefix";
import { Modal } from "../../shared/Modal";
import { PENALTIES_TAB_LABEL, REPUTATION_TAB_LABEL } from "../../shared/labels";
import { SyncProgressBanner } from "../../shared/SyncProgressBanner";
import { quoteCategories, tokenCategoryMend } from "../../shared/tokenCategories";
import controls from "../../shared/controls.module.css";
import page from "../../shared/page.module.css";
import { COMMUNITY_URL } from "../../shared/links";
import { clearSyncLog, missingTokenCategories, SyncStore } from "../../stores/sync";
import GoogleSheetsCard from "./GoogleSheetsCard";
import { classifyLogLine, formatLastSync, formatRotationDate, pluralRecords } from "./logLine";
import {
  clearPreviousCabinet,
  connectToken,
  readSyncOptions,
  refreshSkus,
  requestCancel,
  syncMissingDays,
  syncPeriod,
  syncYesterday,
  writeSyncOptions,
  type SyncOptions,
} from "./syncActions";
import styles from "./SyncPage.module.css";

const NO_STATUS: AppStatus = {
  is_syncing: false,
  message: "",
  last_sync: null,
  wb_seller_name: null,
  wb_token_last_validated: null,
  wildberries_connected: false,
  google_connected: false,
};

// The cancel button stays in its waiting state a moment after the request settled.
const CANCEL_SETTLE_MS = 1000;
const COPIED_MS = 1500;

const CATCH_UP_HINT =
  "Сама находит все пропущенные дни (включая внутренние пропуски от несмежных синков) и догружает только их. Если всё загружено — ничего не тянет. Период выбирать не нужно.";

export default function SyncPage() {
  const [token, setToken] = createSignal("");
  const [connecting, setConnecting] = createSignal(false);
  const [tokenFailure, setTokenFailure] = createSignal<string | null>(null);
  const [skuCount, setSkuCount] = createSignal<number | null>(null);
  const [skuRefreshing, setSkuRefreshing] = createSignal(false);
  const [periodStart, setPeriodStart] = createSignal("");
  const [periodEnd, setPeriodEnd] = createSignal("");
  const [options, setOptions] = createSignal<SyncOptions>(readSyncOptions());
  const [optionsOpen, setOptionsOpen] = createSignal(false);
  const [cancelPending, setCancelPending] = createSignal(false);
  const [logCopied, setLogCopied] = createSignal(false);
  const [newCabinetAsked, setNewCabinetAsked] = createSignal(false);
  const [invitationOpen, setInvitationOpen] = createSignal(false);
  const timers = new Set<ReturnType<typeof setTimeout>>();
  const later = (run: () => void, ms: number) => {
    const timer = setTimeout(() => {
      timers.delete(timer);
      run();
    }, ms);
    timers.add(timer);
  };
  onCleanup(() => timers.forEach(clearTimeout));

  const status = () => SyncStore.status ?? NO_STATUS;
  const busy = () => status().is_syncing || SyncStore.syncStatus === "syncing";
  const connected = () => status().wildberries_connected;
  const missingCategories = () => missingTokenCategories(SyncStore.status);

  onMount(() => {
    get_unique_skus<unknown[]>()
      .then((skus) => setSkuCount(skus.length))
      .catch(() => {});
  });

  const runSkuRefresh = async () => {
    setSkuRefreshing(true);
    const count = await refreshSkus();
    if (count !== null) setSkuCount(count);
    setSkuRefreshing(false);
  };

  // Whether the vault holds a cabinet that a new token may replace: a seller connected before, or
  // synchronised data. The first connection of an empty vault has nothing to ask about.
  const holdsCabinet = () => !!(connected() || status().wb_seller_name || status().last_sync) || (skuCount() ?? 0) > 0;

  const connect = async () => {
    const previousCabinet = holdsCabinet();
    setConnecting(true);
    setTokenFailure(null);
    const failure = await connectToken(token());
    setConnecting(false);
    setTokenFailure(failure);
    if (failure === null) {
      setToken("");
      if (previousCabinet) setNewCabinetAsked(true);
      else await answerNewCabinet(false);
    }
  };

  const answerNewCabinet = async (isNewCabinet: boolean) => {
    setNewCabinetAsked(false);
    await clearPreviousCabinet(isNewCabinet);
    await runSkuRefresh();
  };

  const runYesterday = async () => {
    if (await syncYesterday(options())) setInvitationOpen(true);
  };

  const cancel = async () => {
    if (cancelPending()) return;
    setCancelPending(true);
    await requestCancel();
    later(() => setCancelPending(false), CANCEL_SETTLE_MS);
  };

  const setOption = (key: keyof SyncOptions, on: boolean) => {
    const next = { ...options(), [key]: on };
    setOptions(next);
    writeSyncOptions(next);
  };
  const optionsOn = () => Number(options().loadCompliance) + Number(options().loadReputation);

  const copyLog = async () => {
    try {
      await navigator.clipboard.writeText(SyncStore.syncLogs.join("\n"));
      setLogCopied(true);
      later(() => setLogCopied(false), COPIED_MS);
    } catch {
      // Nothing to tell: the log stays on screen.
    }
  };

  const range = () => SyncStore.activeSyncRange;
  const progressLabel = () => {
    const current = range();
    return current ? `Загрузка ${current.dateFrom} → ${current.dateTo}` : "Завершено";
  };

  return (
    <div class={page.page}>
      <div class={page.scroll}>
        <header class={styles.header}>
          <div>
            <h1 class={page.title}>Синхронизация</h1>
            <p class={page.subtitle}>Подключения и загрузка данных кабинета</p>
          </div>
          <span class={styles.pill} classList={{ [styles.pillOn]: connected() }}>
            <span class={styles.dot} />
            {connected() ? "Wildberries подключён" : "Wildberries не подключён"}
          </span>
        </header>

        <section class={`${controls.card} ${styles.card}`} aria-label="Wildberries">
          <div class={styles.cardHead}>
            <span class={styles.wbBadge}>WB</span>
            <h2 class={styles.cardTitle}>Wildberries</h2>
            <span class={styles.stateBadge} classList={{ [styles.stateOn]: connected() }}>
              <span class={styles.dot} />
              {connected() ? "Подключён" : "Не подключён"}
            </span>
          </div>
          <Show when={connected()}>
            <div class={styles.field}>
              <span class={styles.fieldLabel}>API-токен · последняя ротация</span>
              <span class={styles.mono}>{formatRotationDate(status().wb_token_last_validated)}</span>
            </div>
            <hr class={styles.divider} />
            <div class={styles.cabinet}>
              <Show when={status().wb_seller_name}>
                <span>
                  Кабинет: <b>{status().wb_seller_name}</b>
                </span>
              </Show>
              <span>
                Артикулов: <b>{skuCount() ?? "—"}</b>
              </span>
            </div>
          </Show>
          <Show when={missingCategories().length > 0}>
            <p class={styles.categoryNotice} role="status" aria-label="Категории токена">
              Токен не даёт доступа к категориям: <b>{quoteCategories(missingCategories())}</b>. Их данные не
              загружаются — {tokenCategoryMend("many")}.
            </p>
          </Show>
          <form
            class={styles.tokenRow}
            onSubmit={(event) => {
              event.preventDefault();
              if (!busy() && !connecting()) void connect();
            }}
          >
            <input
              type="password"
              class={controls.input}
              placeholder="API токен..."
              autocomplete="off"
              value={token()}
              onInput={(event) => setToken(event.currentTarget.value)}
            />
            <button type="submit" class={controls.primaryButton} disabled={busy() || connecting()}>
              {connected() ? "Обновить" : "Подключить"}
            </button>
          </form>
          <Show when={tokenFailure()}>
            {(failure) => (
              <p class={styles.tokenFailure} role="alert" aria-label="Ошибка подключения">
                {withErrorPrefix("Ошибка: ", failure())}
              </p>
            )}
          </Show>
          <Show when={connected()}>
            <button
              type="button"
              class={styles.linkButton}
              disabled={skuRefreshing() || busy()}
              onClick={() => void runSkuRefresh()}
            >
              {skuRefreshing() ? "Загрузка..." : "↻ Обновить артикулы"}
            </button>
          </Show>
        </section>
        <GoogleSheetsCard />

        <section class={`${controls.card} ${styles.card}`} aria-label="Синхронизация данных">
          <div class={styles.cardHead}>
            <h2 class={styles.cardTitle}>Синхронизация данных</h2>
            <div class={styles.headRight}>
              <Show when={SyncStore.syncStatus !== "idle"}>
                <span class={styles.runBadge} data-status={SyncStore.syncStatus}>
                  {SyncStore.syncMessage}
                </span>
              </Show>
              <Show when={status().last_sync}>
                <span class={styles.muted}>Последняя: {formatLastSync(status().last_sync)}</span>
              </Show>
            </div>
          </div>
          <button
            type="button"
            class={`${controls.primaryButton} ${styles.bigButton}`}
            title={CATCH_UP_HINT}
            disabled={busy()}
            onClick={() => void syncMissingDays()}
          >
            {busy() ? "Синхронизация..." : "🔄 Синхронизировать"}
          </button>
          <p class={styles.muted}>
            Догрузит все пропущенные дни автоматически — даже если синкали с пропусками. Период выбирать не нужно.
          </p>
          <Show when={range() || SyncStore.fadeOutAt !== null}>
            <SyncProgressBanner
              active={() => SyncStore.syncStatus === "syncing"}
              estimatedSeconds={() => range()?.estimatedSeconds ?? 60}
              label={progressLabel}
            />
            <Show when={SyncStore.syncStatus === "syncing"}>
              <button
                type="button"
                class={styles.cancelButton}
                title="Прервать активную синхронизацию"
                disabled={cancelPending()}
                onClick={() => void cancel()}
              >
                {cancelPending() ? "Отменяем..." : "❌ Отменить"}
              </button>
            </Show>
          </Show>
          <hr class={styles.divider} />
          <div class={styles.groups}>
            <div class={styles.group}>
              <span class={styles.groupLabel}>Точно</span>
              <button type="button" class={controls.button} disabled={busy()} onClick={() => void runYesterday()}>
                📅 Только за вчера
              </button>
            </div>
            <div class={styles.group}>
              <span class={styles.groupLabel}>За период</span>
              <div class={styles.periodRow}>
                <DateField label="Начало" value={periodStart()} onInput={setPeriodStart} />
                <DateField label="Окончание" value={periodEnd()} onInput={setPeriodEnd} />
                <button
                  type="button"
                  class={controls.button}
                  disabled={busy()}
                  onClick={() => void syncPeriod(periodStart(), periodEnd())}
                >
                  Загрузить
                </button>
              </div>
            </div>
          </div>
          <button
            type="button"
            class={styles.optionsToggle}
            aria-expanded={optionsOpen()}
            onClick={() => setOptionsOpen(!optionsOpen())}
          >
            <span aria-hidden="true">{optionsOpen() ? "▼" : "›"}</span> Опции синхронизации
            <Show when={optionsOn() > 0}>
              <span class={styles.onBadge}>{optionsOn()} вкл</span>
            </Show>
          </button>
          <Show when={optionsOpen()}>
            <p class={styles.muted}>
              Опции применяются <b>только</b> к синхронизации за вчера (single-day). При синхронизации произвольного
              диапазона выше — эти блоки автоматически пропускаются. По умолчанию выключено для скорости.
            </p>
            <OptionRow
              title={`⚖️ ${PENALTIES_TAB_LABEL}`}
              time="+5-6 мин"
              on={options().loadCompliance}
              onChange={(on) => setOption("loadCompliance", on)}
            >
              Удержания, штрафы, занижение габаритов, антифрод (5 endpoints WB Analytics с rate-limit 1 req/мин). Создаёт
              уведомления в ленте «Алерты».
            </OptionRow>
            <OptionRow
              title={`📬 ${REPUTATION_TAB_LABEL}`}
              time="+5-15 сек"
              on={options().loadReputation}
              onChange={(on) => setOption("loadReputation", on)}
            >
              {`Отзывы, вопросы, рейтинг продавца (Feedbacks API). Запускает rule engine для классификации новых отзывов. Кнопка «🔄 Синхронизировать репутацию» в Мониторинг → ${REPUTATION_TAB_LABEL} работает независимо.`}
            </OptionRow>
          </Show>
        </section>

        <Show when={SyncStore.syncLogs.length > 0}>
          <section class={`${controls.card} ${styles.card}`} aria-label="Логи">
            <div class={styles.cardHead}>
              <h2 class={styles.cardTitle}>Логи</h2>
              <span class={styles.countPill}>
                {SyncStore.syncLogs.length} {pluralRecords(SyncStore.syncLogs.length)}
              </span>
              <div class={styles.headRight}>
                <button type="button" class={controls.button} onClick={() => void copyLog()}>
                  {logCopied() ? "✓ Скопировано" : "📋 Копировать"}
                </button>
                <button type="button" class={controls.button} onClick={() => clearSyncLog()}>
                  🗑 Очистить
                </button>
              </div>
            </div>
            <div class={styles.log} data-testid="sync-log">
              <For each={SyncStore.syncLogs}>{(line) => <LogEntry line={line} />}</For>
            </div>
          </section>
        </Show>
      </div>

      <Show when={newCabinetAsked()}>
        <NoticeModal icon="🔄" title="Токен обновлён" onOverlay={() => void answerNewCabinet(false)}>
          <p>
            Это новый кабинет продавца? Если да — данные предыдущего кабинета (артикулы, метрики, остатки, реклама) будут
            очищены.
          </p>
          <div class={styles.modalButtons}>
            <button type="button" class={controls.primaryButton} onClick={() => void answerNewCabinet(true)}>
              Да, это новый кабинет
            </button>
            <button type="button" class={controls.button} onClick={() => void answerNewCabinet(false)}>
              Нет, тот же кабинет
            </button>
          </div>
        </NoticeModal>
      </Show>

      <Show when={invitationOpen()}>
        <NoticeModal icon="🎉" title="Данные загружены!" onOverlay={() => setInvitationOpen(false)}>
          <p>Присоединяйтесь к сообществу селлеров Quillon:</p>
          <ul class={styles.inviteList}>
            <li>Разборы кейсов роста продаж</li>
            <li>Помощь от разработчика</li>
            <li>Обновления и новые функции</li>
            <li>Обмен опытом с другими селлерами</li>
          </ul>
          <div class={styles.modalButtons}>
            <button type="button" class={controls.primaryButton} onClick={() => void openUrl(COMMUNITY_URL)}>
              <PaperPlaneIcon /> Вступить в сообщество
            </button>
            <button type="button" class={controls.button} onClick={() => setInvitationOpen(false)}>
              Позже
            </button>
          </div>
        </NoticeModal>
      </Show>
    </div>
  );
}

function OptionRow(props: { title: string; time: string; on: boolean; onChange: (on: boolean) => void; children: JSX.Element }) {
  return (
    <label class={styles.optionRow}>
      <span class={styles.optionText}>
        <span class={styles.optionTitle}>
          {props.title} <span class={styles.muted}>{props.time}</span>
        </span>
        <span class={styles.muted}>{props.children}</span>
      </span>
      <input
        type="checkbox"
        role="switch"
        class={styles.switch}
        aria-label={props.title}
        checked={props.on}
        onChange={(event) => props.onChange(event.currentTarget.checked)}
      />
    </label>
  );
}

function DateField(props: { label: string; value: string; onInput: (value: string) => void }) {
  return (
    <label class={styles.dateField}>
      {props.label}
      <input
        type="date"
        class={controls.input}
        value={props.value}
        onInput={(event) => props.onInput(event.currentTarget.value)}
      />
    </label>
  );
}

function LogEntry(props: { line: string }) {
  const entry = () => classifyLogLine(props.line);
  return (
    <Show
      when={entry().kind !== "header"}
      fallback={<div class={styles.logHeader}>{entry().text}</div>}
    >
      <div class={styles.logLine} data-kind={entry().kind}>
        <span class={styles.logDot} />
        <span class={styles.logTime}>{entry().time}</span>
        <Show when={entry().wbBody !== undefined} fallback={<span>{entry().text}</span>}>
          <span>
            <b class={styles.wbTag}>[WB]</b>
            {entry().wbBody}
          </span>
        </Show>
      </div>
    </Show>
  );
}

function NoticeModal(props: { icon: string; title: string; onOverlay: () => void; children: JSX.Element }) {
  return (
    <Modal class={styles.modal} label={props.title} onClose={props.onOverlay}>
      <div class={styles.modalIcon}>{props.icon}</div>
      <h2 class={styles.modalTitle}>{props.title}</h2>
      {props.children}
    </Modal>
  );
}

const PaperPlaneIcon = () => (
  <svg width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" aria-hidden="true">
    <path d="M22 2 11 13" />
    <path d="M22 2 15 22l-4-9-9-4 20-7z" />
  </svg>
);
