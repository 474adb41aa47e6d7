// The live view's tone of the day and its ring.
import { describe, expect, it } from "vitest";
import { dayTone, ringPercent } from "../../../../src/pages/dashboard/today/tone";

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
