// What the synchronisation page's buttons start: the catch-up of missing days, yesterday alone, a
// chosen period, cancellation, the token connection and the SKU refresh. Each reports into the
// shared log and drives the run state of `SyncStore`, ending a run when its answer comes; the
// native side does the work.
import {
  cancel_sync,
  clear_database,
  connect_wildberries,
  get_constants,
  get_sync_gaps,
  refresh_skus,
  save_constant,
  sync_data_range,
} from "../../api/commands";
import { addDays, localDate } from "../../shared/dates";
import {
  appendSyncLog,
  beginSyncRange,
  clearSyncLog,
  endSyncRange,
  estimateSyncSeconds,
  finishSyncRun,
  setSyncStatus,
} from "../../stores/sync";
import { pluralDays } from "./logLine";
import { countRu, pluralRu } from "../../shared/plural";
import { withErrorPrefix } from "../../shared/errorPrefix";
import type { SyncGaps } from "../../shared/syncGaps";

export interface SyncOptions {
  loadCompliance: boolean;
  loadReputation: boolean;
}

export const SYNC_OPTIONS_KEY = "sync_options_v1";
const CANCELLED = "CANCELLED";
const CANCELLED_LINE = "Синхронизация отменена пользователем.";
/** A run that did not get every data set answers this, followed by what it lost. */
const PARTIAL_PREFIX = "PARTIAL: ";
const INVITATION_KEY = "telegram_modal_shown";

/** The stored switches; anything unreadable gives both off. */
export function readSyncOptions(): SyncOptions {
  try {
    const stored: unknown = JSON.parse(localStorage.getItem(SYNC_OPTIONS_KEY) ?? "null");
    if (typeof stored !== "object" || stored === null) return { loadCompliance: false, loadReputation: false };
    const flags = stored as Record<string, unknown>;
    return { loadCompliance: Boolean(flags.loadCompliance), loadReputation: Boolean(flags.loadReputation) };
  } catch {
    return { loadCompliance: false, loadReputation: false };
  }
}

export function writeSyncOptions(options: SyncOptions): void {
  try {
    localStorage.setItem(SYNC_OPTIONS_KEY, JSON.stringify(options));
  } catch {
    // The switches still work for this visit.
  }
}

/** Yesterday's local calendar date. */
export const localYesterday = (now: Date = new Date()): string => addDays(localDate(now), -1);

function startRunLog(): void {
  clearSyncLog();
  appendSyncLog("━━━━━━━━ Синхронизация ━━━━━━━━");
}

function failRun(error: unknown): void {
  appendSyncLog(withErrorPrefix("Ошибка: ", String(error)));
  setSyncStatus("error", withErrorPrefix("Ошибка: ", String(error)));
  endSyncRange();
}

/** What a partial run lost, as its reply names it; null for any other reply. */
export function partialLoss(reply: string): string | null {
  return reply.startsWith(PARTIAL_PREFIX) ? reply.slice(PARTIAL_PREFIX.length) : null;
}

/** Logs how a single run ended, by its reply, and finishes it: cancelled, partial with what it lost, or done. */
function endRun(reply: string, doneLine: string, partialLine: string): void {
  const lost = partialLoss(reply);
  if (lost !== null) appendSyncLog(`${partialLine} ${lost}`);
  else appendSyncLog(reply === CANCELLED ? CANCELLED_LINE : doneLine);
  finishSyncRun(reply === CANCELLED, lost !== null);
}

/** Starts one range with its progress estimate and answers the native reply. */
function runRange(dateFrom: string, dateTo: string, options: Record<string, boolean> | null): Promise<string> {
  beginSyncRange(dateFrom, dateTo, estimateSyncSeconds(dateFrom, dateTo));
  return sync_data_range(dateFrom, dateTo, options);
}

/** Finds the days no run has covered and loads them range by range; a cancel stops the loop. */
export async function syncMissingDays(): Promise<void> {
  startRunLog();
  setSyncStatus("syncing", "Проверяю пропуски...");
  appendSyncLog("Проверяю, какие дни нужно догрузить...");
  let gaps: SyncGaps;
  try {
    gaps = await get_sync_gaps<SyncGaps>();
  } catch (error) {
    appendSyncLog(`Ошибка детекта пропусков: ${String(error)}`);
    setSyncStatus("error", withErrorPrefix("Ошибка: ", String(error)));
    return;
  }
  if (gaps.cold_start) {
    appendSyncLog("Данных ещё нет. Для первой загрузки выберите период ниже («Загрузить за период»).");
    setSyncStatus("idle");
    return;
  }
  if (gaps.ranges.length === 0) {
    appendSyncLog("Уже актуально — догружать нечего.");
    setSyncStatus("success", "Актуально");
    return;
  }
  const count = gaps.ranges.length;
  appendSyncLog(`Догружаю ${gaps.missing_days} ${pluralRu(gaps.missing_days, "пропущенный", "пропущенных", "пропущенных")} ${pluralDays(gaps.missing_days)} в ${count} ${pluralRu(count, "диапазоне", "диапазонах", "диапазонах")}.`);
  try {
    let partial = false;
    for (const [index, [from, to]] of gaps.ranges.entries()) {
      appendSyncLog(`Диапазон ${index + 1}/${count}: ${from} — ${to}...`);
      const reply = await runRange(from, to, null);
      if (reply === CANCELLED) {
        appendSyncLog(CANCELLED_LINE);
        finishSyncRun(true);
        return;
      }
      const lost = partialLoss(reply);
      if (lost !== null) {
        appendSyncLog(`⚠️ Диапазон ${index + 1}/${count} загружен частично. ${lost}`);
        partial = true;
      }
    }
    appendSyncLog(partial ? "⚠️ Инкрементальная синхронизация завершена частично." : "Инкрементальная синхронизация завершена!");
    finishSyncRun(false, partial);
  } catch (error) {
    failRun(error);
  }
}

/**
 * Loads yesterday with the stored switches. Answers true when the community invitation is due:
 * the first run that ended without loss (neither cancelled nor partial), which is then marked as
 * shown.
 */
export async function syncYesterday(options: SyncOptions, now: Date = new Date()): Promise<boolean> {
  startRunLog();
  setSyncStatus("syncing", "Синхронизация...");
  const date = localYesterday(now);
  appendSyncLog(`Начало синхронизации за вчера (${date})...`);
  let reply: string;
  try {
    reply = await runRange(date, date, {
      load_compliance: options.loadCompliance,
      load_reputation: options.loadReputation,
    });
  } catch (error) {
    failRun(error);
    return false;
  }
  endRun(reply, "Синхронизация успешно завершена!", "⚠️ Синхронизация завершена частично.");
  if (reply === CANCELLED || partialLoss(reply) !== null) return false;
  // The invitation is a courtesy: without an answer it stays closed, and a failed mark only means
  // it may show once more.
  try {
    const constants = await get_constants<{ key: string }[]>();
    if (constants.some((constant) => constant.key === INVITATION_KEY)) return false;
  } catch {
    return false;
  }
  save_constant({ key: INVITATION_KEY, value: 1, unit: "", description: "Telegram onboarding modal was shown" }).catch(() => {});
  return true;
}

/** Loads the chosen period; without both dates it only says so. */
export async function syncPeriod(start: string, end: string): Promise<void> {
  if (!start || !end) {
    appendSyncLog("Укажите обе даты");
    return;
  }
  startRunLog();
  appendSyncLog(`Синхронизация за период ${start} — ${end}...`);
  setSyncStatus("syncing", "Синхронизация...");
  try {
    const reply = await runRange(start, end, null);
    endRun(reply, "Синхронизация за период завершена!", "⚠️ Синхронизация за период завершена частично.");
  } catch (error) {
    failRun(error);
  }
}

/** Asks the native side to stop at its next check. */
export async function requestCancel(): Promise<void> {
  appendSyncLog("Запрос отмены синхронизации отправлен. Ожидание остановки на ближайшей точке проверки...");
  try {
    await cancel_sync();
  } catch (error) {
    appendSyncLog(`Не удалось отменить синхронизацию: ${String(error)}`);
  }
}

// The failures of the token's check, which the native side writes into the log itself before it
// answers them.
const LOGGED_NATIVELY = [/^Ошибка проверки токена: /, /^Недействительный токен Wildberries$/];

/** The token goes to the native side only; an error that echoes it is masked before it is shown,
 * and one that the native side has logged already is not logged twice. Answers null once
 * connected, else the failure's sentence for the token card. */
export async function connectToken(token: string): Promise<string | null> {
  try {
    await connect_wildberries(token);
    return null;
  } catch (error) {
    const raw = String(error);
    const text = token ? raw.replaceAll(token, "***") : raw;
    if (!LOGGED_NATIVELY.some((pattern) => pattern.test(text))) appendSyncLog(withErrorPrefix("Ошибка: ", text));
    return text;
  }
}

/** Downloads the seller's article list; answers the stored count, or null on failure. */
export async function refreshSkus(): Promise<number | null> {
  try {
    const count = await refresh_skus();
    appendSyncLog(`Загружено ${countRu(count, "артикул", "артикула", "артикулов")}`);
    return count;
  } catch (error) {
    appendSyncLog(`Ошибка загрузки артикулов: ${String(error)}`);
    return null;
  }
}

/** After a token change: a new cabinet clears the previous one's data; the article list is reloaded either way. */
export async function clearPreviousCabinet(isNewCabinet: boolean): Promise<void> {
  if (isNewCabinet) {
    appendSyncLog("🔄 Очистка данных предыдущего кабинета...");
    try {
      await clear_database(null, null);
      appendSyncLog("✅ Данные предыдущего кабинета очищены");
    } catch (error) {
      appendSyncLog(`Ошибка очистки данных: ${String(error)}`);
    }
  }
  appendSyncLog("Автоматическая загрузка списка артикулов...");
}
