// The supply plan tab's two long actions and their messages. The frame owns them, so that a run
// survives a switch to another tab; a second press while one runs is ignored.
import { createSignal } from "solid-js";
import { evaluate_stockouts_now, sync_office_stocks } from "../../../api/commands";
import { createFadingMessage } from "../loaders";
import { pluralRu } from "../../../shared/plural";

const rowsNoun = (count: number) => pluralRu(count, "строка", "строки", "строк");

export interface OfficeSyncResult {
  skus_total: number;
  skus_synced: number;
  skus_failed: number;
  rows_inserted: number;
  cancelled: boolean;
  duration_ms: number;
}

export interface StockoutResult {
  notifications_created: number;
  notifications_critical_created: number;
  burn_rates_total: number;
  warnings: string[];
}

export function officeSyncMessage(result: OfficeSyncResult): string {
  const seconds = Math.round(result.duration_ms / 1000);
  if (result.cancelled)
    return `⛔ Прервано после ${result.skus_synced}/${result.skus_total} SKU (${seconds} сек). Предыдущий снапшот остался в силе.`;
  if (result.skus_failed > 0)
    return `⚠️ Синк завершён: ${result.rows_inserted} ${rowsNoun(result.rows_inserted)} за ${seconds} сек, ${result.skus_failed} SKU с ошибкой.`;
  return `✓ Синк завершён: ${result.rows_inserted} ${rowsNoun(result.rows_inserted)} по ${result.skus_synced} SKU за ${seconds} сек.`;
}

export function stockoutMessage(result: StockoutResult): string {
  const created = result.notifications_created;
  const critical = result.notifications_critical_created;
  if (result.warnings.length > 0 && created === 0 && result.burn_rates_total === 0) return `ℹ️ ${result.warnings[0]}`;
  if (created === 0)
    return `ℹ️ Найдено ${result.burn_rates_total} (SKU × склад) под угрозой стокаута. Alerts на сегодня уже созданы ранее — см. Мониторинг → Алерты.`;
  if (critical > 0) return `🚨 Создано ${created} alert'ов (${critical} critical — OS push отправлен). Откройте Мониторинг → Алерты.`;
  return `⚠️ Создано ${created} warning-alert'ов. Откройте Мониторинг → Алерты.`;
}

/** One long action: a running flag that refuses a second start, and its fading message. */
function createAction<T>(startText: string, failurePrefix: string, run: () => Promise<T>, done: (result: T) => [string, number]) {
  const [running, setRunning] = createSignal(false);
  const message = createFadingMessage();
  const start = async () => {
    if (running()) return;
    setRunning(true);
    message.show(startText);
    try {
      const [text, clearAfterMs] = done(await run());
      message.show(text, clearAfterMs);
    } catch (failure) {
      message.show(`${failurePrefix}${String(failure)}`, 8000);
    } finally {
      setRunning(false);
    }
  };
  return { running, message: message.text, start };
}

export function createPlanActions() {
  return {
    officeSync: createAction(
      "Идёт синк остатков (~20 сек на каждый SKU из-за rate-limit WB)…",
      "Ошибка синка остатков: ",
      () => sync_office_stocks<OfficeSyncResult>(),
      (result) => [officeSyncMessage(result), 6000],
    ),
    stockouts: createAction(
      "Анализ burn-rate per (SKU × склад)…",
      "Ошибка анализа стокаутов: ",
      () => evaluate_stockouts_now<StockoutResult>(),
      (result) => [stockoutMessage(result), result.notifications_critical_created > 0 ? 8000 : 5000],
    ),
  };
}

export type PlanActions = ReturnType<typeof createPlanActions>;
export type PlanAction = PlanActions["officeSync"];
