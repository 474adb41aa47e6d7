// The penalties tab's cards, sub-tabs, the notice of its period and the empty texts of its tables.
import { describe, expect, it } from "vitest";
import {
  emptyTableText,
  isEmptyPeriod,
  kpiCards,
  periodCoverage,
  periodNotice,
  subTabs,
} from "../../../../src/pages/monitoring/compliance/summary";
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
  const period = { dateFrom: "2025-03-08", dateTo: "2025-03-12" };
  const all = ["2025-03-08", "2025-03-09", "2025-03-10", "2025-03-11", "2025-03-12"];
  const coverage = (fetched: string[], owed: string[] = []) => periodCoverage(period, { fetched, owed }, null);
  const owedHint = (days: string) =>
    `Не загружены штрафы и удержания за ${days}: синхронизация «Дозорника» за эти дни не завершилась. Их догрузит кнопка «🔄 Синхронизировать» на странице «Синхронизация».`;
  const notFetchedHint = (days: string) =>
    `Штрафы и удержания за ${days} не загружались: синхронизация нескольких дней их не загружает. Загрузите их синхронизацией одного дня с включённым «⚖️ Дозорник» на странице «Синхронизация» или кнопкой «🔄 Обновить compliance».`;
  const ALL_CLEAR_HINT =
    "Селлер с правильно выстроенной упаковкой и логистикой не имеет штрафов — это норма. Если данные не подгружены, нажмите «Обновить compliance» (~5-6 минут).";
  const PARTIAL = "Штрафы и удержания загружены не за все дни";
  const UNKNOWN = "Не удалось узнать, за какие дни загружены штрафы и удержания";

  it.each([
    ["every day fetched, nothing charged", summary(), coverage(all), "За период нарушений не было", ALL_CLEAR_HINT],
    ["every day fetched, only measurements", summary({ warehouse_measurements_count: 2 }), coverage(all), "За период нарушений не было", ALL_CLEAR_HINT],
    ["days fetched beyond the period too", summary(), coverage(["2025-03-07", ...all, "2025-03-13"]), "За период нарушений не было", ALL_CLEAR_HINT],
    [
      "days a synchronisation of several days covered without the pass",
      summary(),
      coverage(["2025-03-08", "2025-03-12"]),
      PARTIAL,
      notFetchedHint("2025-03-09 — 2025-03-11"),
    ],
    ["no day fetched", summary(), coverage([]), PARTIAL, notFetchedHint("2025-03-08 — 2025-03-12")],
    [
      "a day owed, the others fetched",
      summary(),
      coverage(["2025-03-08", "2025-03-09", "2025-03-11", "2025-03-12"], ["2025-03-10"]),
      PARTIAL,
      owedHint("2025-03-10"),
    ],
    [
      "days owed and days never fetched, with a charge",
      summary({ penalties_count: 1 }),
      coverage(["2025-03-12"], ["2025-03-08", "2025-03-09"]),
      PARTIAL,
      `${owedHint("2025-03-08 — 2025-03-09")} ${notFetchedHint("2025-03-10 — 2025-03-11")}`,
    ],
    [
      "the days cannot be read",
      summary(),
      periodCoverage(period, null, "Ошибка чтения sync_log: disk I/O error"),
      UNKNOWN,
      "Ошибка чтения sync_log: disk I/O error. Записи ниже — только то, что уже загружено; чтобы загрузить период, нажмите «🔄 Обновить compliance».",
    ],
  ])("%s", (_case, loaded, covered, title, hint) => {
    const notice = periodNotice(loaded, covered);
    expect(notice?.title).toBe(title);
    expect(notice?.hint).toBe(hint);
    expect(notice?.icon).toBe(title === "За период нарушений не было" ? "✅" : "⚠️");
  });

  it("shows none for a charged period with every day fetched, nor before the summary or the days are read", () => {
    expect(periodNotice(summary({ deductions_count: 2 }), coverage(all))).toBeNull();
    expect(periodNotice(null, coverage([]))).toBeNull();
    expect(periodNotice(summary(), periodCoverage(period, null, null))).toBeNull();
  });

  it.each([
    ["every day fetched", coverage(all), "✅ Удержаний за занижение габаритов не найдено"],
    ["a day not fetched", coverage(all.slice(1)), "Удержаний за занижение габаритов не найдено среди загруженных записей: загружены не все дни периода"],
    ["a day owed", coverage(all.slice(1), ["2025-03-08"]), "Удержаний за занижение габаритов не найдено среди загруженных записей: загружены не все дни периода"],
    [
      "the days not read",
      periodCoverage(period, null, "нет базы"),
      "Удержаний за занижение габаритов не найдено среди загруженных записей: загружены не все дни периода",
    ],
  ])("gives a sub-tab its all-clear only when every day was fetched: %s", (_case, covered, text) => {
    expect(emptyTableText("✅ Удержаний за занижение габаритов не найдено", covered)).toBe(text);
  });
});
