// The live view's signals at the current hour, and its silent hours.
import { describe, expect, it } from "vitest";
import { liveSignals, silentHours } from "../../../../src/pages/dashboard/today/signals";
import { hours, liveSnapshot } from "./fixtures";

const forecast = (profit: number) => ({ orders_eod: 40, value_eod_rub: 40_000, profit_eod_rub: profit, confidence_pct: 20, vs_typical_pct: 10, day_rank: 2 });

describe("the signals", () => {
  it("counts silent hours before the current one", () => {
    const byHour = hours((hour) => (hour === 11 ? 3 : 0));
    expect(silentHours(byHour, 14)).toBe(2);
    expect(silentHours(hours(() => 0), 14)).toBe(0);
  });

  it("lists at most five, most severe first", () => {
    const signals = liveSignals(
      liveSnapshot({
        cancelled_today: 3,
        tempo_pct: -20,
        forecast: { ...forecast(-500), day_rank: 1 },
        baseline_days: 5,
        data_quality: { skus_with_low_history: 2, warning: null, cache_age_seconds: 0 },
      }),
      14,
    );
    expect(signals.map((signal) => signal.icon)).toEqual(["🚨", "🔴", "⚠️", "🔇", "ℹ️"]);
    expect(signals[0].text).toBe("День прогнозируется убыточным: ~\u2212500 ₽");
    expect(signals[2].text).toBe("<img src=x onerror=alert(1)> — 50% заказов дня, высокая концентрация");
    expect(signals[3]).toMatchObject({ text: "Нет заказов последние 2 часа подряд", action: "Проверьте, не упала ли карточка в выдаче." });
    expect(signals[4].text).toBe("Отмен сегодня: 3");
  });

  it.each([
    ["many cancellations", { cancelled_today: 5 }, "⚠️", "Отмен сегодня: 5 (20% заказов)"],
    ["a fast pace", { tempo_pct: 15 }, "🟢", "Темп на 15% выше обычного к этому часу"],
    ["the peak hour", {}, "🔺", "Пик заказов — 09:00 (12 шт)"],
    ["the best day", { forecast: { ...forecast(10), day_rank: 1 }, baseline_days: 21 }, "🔥", "Прогноз — лучший день за последние 21 день"],
    ["a product without name", { by_sku_top: [{ nm_id: 7, product_name: null, orders: 11, value_rub: 1, buyout_rate_used: 1, buyout_rate_source: "default" }] }, "⚠️", "SKU 7 — 55% заказов дня, высокая концентрация"],
  ])("signals %s", (_case, fields, icon, text) => {
    expect(liveSignals(liveSnapshot(fields), 12)).toContainEqual(expect.objectContaining({ icon, text }));
  });

  it("gives none without orders", () => expect(liveSignals(liveSnapshot({ orders_today: 0 }), 14)).toEqual([]));
});
