// The levers the forecast recommends.
import { describe, expect, it } from "vitest";
import { recommendations } from "../../../../../src/pages/finances/cashbridge/forecast/recommendations";
import { forecast, week } from "../fixtures";

describe("recommendations", () => {
  const titles = (result: ReturnType<typeof forecast>) => recommendations(result).map((item) => item.title);

  it("names the one discretionary outflow of a breach week, and no shift of it", () => {
    const breach = forecast({
      first_below_buffer_week: 2,
      weeks: [week(1), week(2, { closing_kopecks: 5_000_00, by_line: [{ label: "Реклама", amount_kopecks: -40_000_00, expense_class: "discretionary", is_shock: false }] })],
    });
    expect(titles(breach)).toEqual(["🆓 Вытянуть выплату ВБ раньше", "🆓 Урезать «Реклама»", "💸 Ускоренный вывод / факторинг"]);
    expect(recommendations(breach)[0].text).toMatch(/^Неделя 2 \(02\.03\): не хватает 15\s000 ₽ до буфера/);
  });

  it("adds the largest outflow when it is not the discretionary one", () => {
    const breach = forecast({
      first_below_buffer_week: 1,
      weeks: [
        week(1, {
          by_line: [
            { label: "Реклама", amount_kopecks: -100, expense_class: "discretionary", is_shock: false },
            { label: "Закупка", amount_kopecks: -900, expense_class: "fixed", is_shock: false },
            { label: "Выплата", amount_kopecks: 5000, expense_class: null, is_shock: false },
          ],
        }),
      ],
    });
    expect(titles(breach).slice(1, 3)).toEqual(["🆓 Урезать «Реклама»", "🆓 Сдвинуть «Закупка»"]);
  });

  it("says there is no gap, or to keep reserve from the peaks", () => {
    expect(titles(forecast())).toEqual(["✅ Разрывов на горизонте нет"]);
    const shortfall = recommendations(forecast({ first_below_cushion_week: 2, peak_weeks: [1, 3] }));
    expect(shortfall.map((i) => i.title)).toEqual(["🟡 Копить резерв из пиков"]);
    expect(shortfall[0].text).toContain("весь пик (недели 1, 3)");
  });

  it("gives no all-clear without a cushion above 0, but a breach still lists its levers", () => {
    for (const cushion of [0, -5_000_00]) {
      const unset = recommendations(forecast({ buffer_kopecks: cushion, reserve_kopecks: 0, cushion_kopecks: cushion }));
      expect(unset.map((i) => i.title)).toEqual(["⚪ Задайте буфер и резерв"]);
    }
    expect(titles(forecast({ cushion_kopecks: 0, first_below_buffer_week: 1 }))[0]).toBe("🆓 Вытянуть выплату ВБ раньше");
  });
});
