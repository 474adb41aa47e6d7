// The live view's tone, ring, hour scale, signals and change feed as tables.
import { describe, expect, it } from "vitest";
import { pluralRu } from "../../../../src/shared/format";
import { changeText } from "../../../../src/pages/dashboard/today/changes";
import { changeBetween, withChange, type LiveChange } from "../../../../src/stores/liveChanges";
import { scaleLabels, scaleTop } from "../../../../src/pages/dashboard/today/hourScale";
import { liveSignals, silentHours } from "../../../../src/pages/dashboard/today/signals";
import { ageOf } from "../../../../src/pages/dashboard/today/format";
import { dayTone, ringPercent } from "../../../../src/pages/dashboard/today/tone";
import { hours, liveSnapshot } from "./fixtures";

const forecast = (profit: number) => ({ orders_eod: 40, value_eod_rub: 40_000, profit_eod_rub: profit, confidence_pct: 20, vs_typical_pct: 10, day_rank: 2 });

describe("the tone of the day", () => {
  it.each([
    [null, null, "🌅 Рано судить"],
    [30, null, "🔥 Отличный день"],
    [8, null, "🟢 Хороший день"],
    [-12, null, "🟡 Нормальный день"],
    [-12.1, null, "🔴 Ниже ожиданий"],
    [50, forecast(-1), "🚨 Убыточный день"],
  ])("tempo %s with forecast %o", (tempo, shown, text) => {
    const tone = dayTone({ tempo_pct: tempo, forecast: shown });
    expect(`${tone.emoji} ${tone.label}`).toBe(text);
  });

  it.each([
    [-40, 30],
    [-100, 5],
    [150, 100],
    [0, 50],
  ])("tempo %d fills %d%% of the ring", (tempo, percent) => expect(ringPercent(tempo)).toBe(percent));
});

describe("the hour scale", () => {
  it.each([
    [13, 15, [15, 8, 0]],
    [3, 4, [4, 2, 0]],
    [7, 8, [8, 4, 0]],
    [55, 60, [60, 30, 0]],
    [130, 150, [150, 75, 0]],
  ])("a largest count of %d gives %d", (largest, top, labels) => {
    expect(scaleTop(largest)).toBe(top);
    expect(scaleLabels(scaleTop(largest))).toEqual(labels);
  });
});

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

describe("the change feed", () => {
  it("adds no change for equal figures and words every kind of change", () => {
    const before = liveSnapshot();
    expect(changeBetween(before, liveSnapshot(), 0)).toBeNull();
    expect(changeText(changeBetween(before, liveSnapshot({ cancelled_today: 1 }), 0)!)).toBe("+1 отмена");
    const fewer = changeBetween(before, liveSnapshot({ orders_today: 18, orders_value_rub: 18_500 }), 0)!;
    expect(changeText(fewer)).toBe("\u22122 заказа · \u22121\u00a0500 ₽");
    const more = changeBetween(before, liveSnapshot({ orders_today: 41, predicted_profit_rub: 3_200 }), 0)!;
    expect(changeText(more)).toBe("+21 заказ · прогноз прибыли +200 ₽");
  });

  it("keeps the newest eight", () => {
    const change = (at: number): LiveChange => ({ at, orders: 1, value: 0, profit: 0, cancellations: 0 });
    const feed = Array.from({ length: 10 }, (_, at) => change(at)).reduce<LiveChange[]>((list, next) => withChange(list, next), []);
    expect(feed.map((entry) => entry.at)).toEqual([9, 8, 7, 6, 5, 4, 3, 2]);
  });

  it.each([
    [30_000, "только что"],
    [5 * 60_000, "5 мин назад"],
    [150 * 60_000, "3 ч назад"],
  ])("an age of %d ms reads %s", (elapsed, text) => expect(ageOf(1_000_000 - elapsed, 1_000_000)).toBe(text));

  it("writes the plurals of orders", () => {
    expect([21, 12, 3].map((n) => pluralRu(n, "заказ", "заказа", "заказов"))).toEqual(["заказ", "заказов", "заказа"]);
    expect(ageOf("no time", 0)).toBe("—");
  });
});
