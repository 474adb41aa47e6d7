// The penalties tab's cards, sub-tabs and the notice of its period.
import { describe, expect, it } from "vitest";
import { isEmptyPeriod, kpiCards, periodNotice, subTabs } from "../../../../src/pages/monitoring/compliance/summary";
import { summary } from "./records";

const NBSP = "\u00a0";
const MINUS = "\u2212";

describe("the cards", () => {
  const card = (fields: object, index: number) => {
    const { value, tone, hint } = kpiCards(summary(fields))[index];
    return { value, tone, hint };
  };

  it.each([
    [{ total_period: 0 }, "0 ₽", undefined],
    [{ total_period: 1234.6 }, `${MINUS}1${NBSP}235 ₽`, "danger"],
  ])("total %j", (fields, value, tone) => expect(card(fields, 0)).toEqual({ value, tone, hint: "штрафы + удержания + маркировка" }));

  it.each([
    [49_999, undefined, "3 заказа под подозрением"],
    [50_000, "warning", "3 заказа под подозрением"],
    [100_000, "danger", "штраф 30% от суммы"],
  ])("anti-fraud sum %d", (sum, tone, hint) => {
    expect(card({ antifraud_total_sum: sum, antifraud_orders_count: 3 }, 3)).toEqual({ value: expect.stringMatching(/ ₽$/), tone, hint });
  });

  it("shows dashes and zero counts without a summary", () => {
    expect(kpiCards(null).map((kpi) => kpi.value)).toEqual(["—", "—", "—", "—"]);
    expect(kpiCards(null)[3].hint).toBe("0 заказов под подозрением");
    expect(subTabs(null).map((tab) => tab.count)).toEqual([0, 0, 0, 0, 0]);
  });

  it("finds a period empty when only warehouse measurements happened", () => {
    const measurementsOnly = summary({ warehouse_measurements_count: 4 });
    expect(isEmptyPeriod(measurementsOnly)).toBe(true);
    expect(subTabs(measurementsOnly).map((tab) => `${tab.label} ${tab.count}`)).toEqual([
      "Габариты 0",
      "Удержания 0",
      "Замеры 4",
      "Маркировка 0",
      "Антифрод 0",
    ]);
    expect(isEmptyPeriod(summary({ antifraud_orders_count: 1 }))).toBe(false);
    expect(isEmptyPeriod(null)).toBe(false);
  });
});

describe("the notice of the period", () => {
  const unloadedHint = (days: string) =>
    `Не загружены штрафы и удержания за ${days}: синхронизация «Дозорника» за эти дни не завершилась. Их догрузит кнопка «🔄 Синхронизировать» на странице «Синхронизация».`;
  it.each([
    ["nothing charged, nothing owed", summary(), [], "За период нарушений не было", null],
    ["nothing charged, a day owed", summary(), ["2025-03-10"], "Штрафы и удержания загружены не за все дни", "2025-03-10"],
    [
      "nothing charged, days owed in runs",
      summary({ warehouse_measurements_count: 2 }),
      ["2025-03-10", "2025-03-11", "2025-03-12", "2025-03-20"],
      "Штрафы и удержания загружены не за все дни",
      "2025-03-10 — 2025-03-12, 2025-03-20",
    ],
    [
      "a charge, a day owed",
      summary({ penalties_count: 1 }),
      ["2025-02-28", "2025-03-01"],
      "Штрафы и удержания загружены не за все дни",
      "2025-02-28 — 2025-03-01",
    ],
  ])("%s", (_case, loaded, owed, title, days) => {
    const notice = periodNotice(loaded, owed);
    expect(notice?.title).toBe(title);
    if (days === null) {
      expect(notice?.icon).toBe("✅");
      expect(notice?.hint).toBe(
        "Селлер с правильно выстроенной упаковкой и логистикой не имеет штрафов — это норма. Если данные не подгружены, нажмите «Обновить compliance» (~5-6 минут).",
      );
    } else {
      expect(notice?.icon).toBe("⚠️");
      expect(notice?.hint).toBe(unloadedHint(days));
    }
  });

  it("shows none for a charged period with every day loaded, nor before the summary", () => {
    expect(periodNotice(summary({ deductions_count: 2 }), [])).toBeNull();
    expect(periodNotice(null, ["2025-03-10"])).toBeNull();
  });
});
