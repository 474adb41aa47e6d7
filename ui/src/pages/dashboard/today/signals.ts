// "Что происходит сейчас": the automatic signals of the live snapshot at the current hour,
// sorted by severity and cut to five.
import { pluralRu } from "../../../shared/format";
import type { LiveSnapshot } from "../../../stores/liveSnapshot";
import { signedRoubles } from "./format";

export interface Signal {
  severity: 1 | 2 | 3;
  icon: string;
  text: string;
  action?: string;
}

const MAX_SIGNALS = 5;

/** Hours without orders before the current hour, counted back from the last hour that had some. */
export function silentHours(byHour: LiveSnapshot["by_hour"], currentHour: number): number {
  const before = byHour.filter((point) => point.hour < currentHour).slice(-24);
  const last = before.filter((point) => point.orders > 0).at(-1);
  return last ? currentHour - 1 - last.hour : 0;
}

export function liveSignals(snapshot: LiveSnapshot, currentHour: number): Signal[] {
  if (snapshot.orders_today === 0) return [];
  const signals: Signal[] = [];
  const add = (severity: Signal["severity"], icon: string, text: string, action?: string) =>
    signals.push({ severity, icon, text, ...(action ? { action } : {}) });
  const forecast = snapshot.forecast;
  if (forecast && forecast.profit_eod_rub < 0)
    add(1, "🚨", `День прогнозируется убыточным: ~${signedRoubles(forecast.profit_eod_rub)}`, "Проверьте рекламные расходы и себестоимость топовых SKU.");
  const tempo = snapshot.tempo_pct;
  if (tempo !== null && tempo <= -15) add(1, "🔴", `Темп на ${Math.abs(Math.round(tempo))}% ниже обычного к этому часу`, "Проверьте цены, наличие и рекламные ставки.");
  else if (tempo !== null && tempo >= 15) add(3, "🟢", `Темп на ${Math.round(tempo)}% выше обычного к этому часу`);
  const top = snapshot.by_sku_top[0];
  if (top && top.orders / snapshot.orders_today >= 0.5)
    add(
      2,
      "⚠️",
      `${top.product_name || `SKU ${top.nm_id}`} — ${Math.round((top.orders / snapshot.orders_today) * 100)}% заказов дня, высокая концентрация`,
      "Проверьте остаток этого SKU на вкладке «Склад».",
    );
  const cancelled = snapshot.cancelled_today;
  if (cancelled > 0) {
    const share = cancelled / (snapshot.orders_today + cancelled);
    if (share >= 0.15)
      add(2, "⚠️", `Отмен сегодня: ${cancelled} (${Math.round(share * 100)}% заказов)`, "Высокая доля отмен — проверьте сроки сборки и наличие.");
    else add(3, "ℹ️", `Отмен сегодня: ${cancelled}`);
  }
  const silence = silentHours(snapshot.by_hour, currentHour);
  if (silence >= 2)
    add(2, "🔇", `Нет заказов последние ${silence} ${pluralRu(silence, "час", "часа", "часов")} подряд`, "Проверьте, не упала ли карточка в выдаче.");
  const peak = snapshot.by_hour.reduce<LiveSnapshot["by_hour"][number] | null>((best, point) => (point.orders > (best?.orders ?? 0) ? point : best), null);
  if (peak) add(3, "🔺", `Пик заказов — ${String(peak.hour).padStart(2, "0")}:00 (${peak.orders} шт)`);
  if (forecast?.day_rank === 1 && snapshot.baseline_days >= 3)
    add(3, "🔥", `Прогноз — лучший день за последние ${snapshot.baseline_days} ${pluralRu(snapshot.baseline_days, "день", "дня", "дней")}`);
  const low = snapshot.data_quality.skus_with_low_history;
  if (low > 0) add(3, "🟡", `Для ${low} SKU прогноз выкупа приблизительный — мало истории`);
  return signals.sort((a, b) => a.severity - b.severity).slice(0, MAX_SIGNALS);
}
