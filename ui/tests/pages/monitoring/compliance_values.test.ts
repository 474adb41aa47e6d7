// What the penalties tab computes from its records: the period, the banners, the cards, the
// anti-fraud weeks, the table cells and detail records, and which addresses it may show.
import { describe, expect, it } from "vitest";
import { antifraudWeeks } from "../../../src/pages/monitoring/compliance/antifraudWeeks";
import { syncBanners } from "../../../src/pages/monitoring/compliance/banners";
import { photoUrls } from "../../../src/pages/monitoring/compliance/format";
import { lastDays, syncArguments } from "../../../src/pages/monitoring/compliance/period";
import { isEmptyPeriod, kpiCards, periodNotice, subTabs } from "../../../src/pages/monitoring/compliance/summary";
import { antifraudModel } from "../../../src/pages/monitoring/compliance/tables/antifraud";
import { deductionsModel, swapCell } from "../../../src/pages/monitoring/compliance/tables/deductions";
import { goodsLabelingModel } from "../../../src/pages/monitoring/compliance/tables/goodsLabeling";
import { measurementPenaltiesModel } from "../../../src/pages/monitoring/compliance/tables/measurementPenalties";
import type { Cell } from "../../../src/pages/monitoring/compliance/tables/model";
import { warehouseMeasurementsModel } from "../../../src/pages/monitoring/compliance/tables/warehouseMeasurements";
import { errorText } from "../../../src/pages/monitoring/errorText";
import { safeUrl } from "../../../src/pages/monitoring/safeUrl";
import { inZones } from "../../support/time_zones";
import { antifraudOrder, deduction, labeling, measurement, penalty, summary } from "./records";

const NBSP = "\u00a0";
const MINUS = "\u2212";
/** A row's cells as text; a deduction's swap pair as "old → new". */
const texts = (cells: Cell[]) => cells.map((cell) => ("text" in cell ? cell.text : `${cell.swapOld} → ${cell.swapNew}`));

describe("the period", () => {
  it("runs from 30 days back to yesterday in local calendar dates", () => {
    // 02:00 UTC on the 31st is still the 30th in New York and already the 31st in Tokyo.
    const now = new Date("2025-03-31T02:00:00Z");
    const seen: unknown[] = [];
    inZones(["America/New_York", "Asia/Tokyo"], () => seen.push(lastDays(30, now), lastDays(7, now)));
    expect(seen).toEqual([
      { dateFrom: "2025-02-28", dateTo: "2025-03-29" },
      { dateFrom: "2025-03-23", dateTo: "2025-03-29" },
      { dateFrom: "2025-03-01", dateTo: "2025-03-30" },
      { dateFrom: "2025-03-24", dateTo: "2025-03-30" },
    ]);
  });

  it("goes to the sync as the whole period from midnight UTC and as bare dates", () => {
    const cases = [
      { dateFrom: "2025-03-01", dateTo: "2025-03-30", isoTo: "2025-03-31T00:00:00Z" },
      { dateFrom: "2025-02-01", dateTo: "2025-02-28", isoTo: "2025-03-01T00:00:00Z" },
      { dateFrom: "2024-12-01", dateTo: "2024-12-31", isoTo: "2025-01-01T00:00:00Z" },
    ];
    for (const { dateFrom, dateTo, isoTo } of cases) {
      expect(syncArguments({ dateFrom, dateTo })).toEqual({
        dateFromIso: `${dateFrom}T00:00:00Z`,
        dateToIso: isoTo,
        dateFromYmd: dateFrom,
        dateToYmd: dateTo,
      });
    }
  });
});

describe("the sync banners", () => {
  const result = (fields: object = {}) => ({
    fetched: [],
    notifications_created: 4,
    notifications_critical_created: 1,
    warnings: [],
    elapsed_ms: 12_340,
    ...fields,
  });
  const line = (state: Parameters<typeof syncBanners>[0]) =>
    syncBanners(state).map((banner) => [banner.kind, banner.spans.map((span) => span.text).join("")]);

  it.each([
    [{ syncing: false, result: result(), error: null }, "success", "✅ Синхронизация завершена за 12.3с. 4 нотификаций создано."],
    [
      { syncing: false, result: result({ warnings: ["a", "b"] }), error: null },
      "warning",
      "⚠️ Синхронизация завершена с 2 предупреждениями. Подробности — в логе.",
    ],
    [{ syncing: false, result: null, error: "Ошибка загрузки профиля: нет файла" }, "error", "❌ Ошибка синхронизации: Ошибка загрузки профиля: нет файла"],
  ])("%j", (state, kind, text) => expect(line(state)).toEqual([[kind, text]]));

  it("says the run takes minutes while it runs, and nothing before", () => {
    const [banner] = syncBanners({ syncing: true, result: null, error: null });
    expect(banner.spans.filter((span) => span.bold).map((span) => span.text)).toEqual(["Синхронизация идёт"]);
    expect(banner.spans.map((span) => span.text).join("")).toMatch(/^⏳ Синхронизация идёт — займёт ~5-6 минут/);
    expect(syncBanners({ syncing: false, result: null, error: null })).toEqual([]);
  });

  it.each([
    [new Error("boom"), "boom"],
    ["Токен Wildberries не найден.", "Токен Wildberries не найден."],
    ["", "Неизвестная ошибка"],
    [undefined, "Неизвестная ошибка"],
  ])("a failure %j reads %j", (error, text) => expect(errorText(error)).toBe(text));
});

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
    [49_999, undefined, "3 заказ(ов) под подозрением"],
    [50_000, "warning", "3 заказ(ов) под подозрением"],
    [100_000, "danger", "штраф 30% от суммы"],
  ])("anti-fraud sum %d", (sum, tone, hint) => {
    expect(card({ antifraud_total_sum: sum, antifraud_orders_count: 3 }, 3)).toEqual({ value: expect.stringMatching(/ ₽$/), tone, hint });
  });

  it("shows dashes and zero counts without a summary", () => {
    expect(kpiCards(null).map((kpi) => kpi.value)).toEqual(["—", "—", "—", "—"]);
    expect(kpiCards(null)[3].hint).toBe("0 заказ(ов) под подозрением");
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

describe("anti-fraud weeks", () => {
  const week = (dateFrom: string, dateTo: string, sums: number[]) =>
    sums.map((sum, index) => antifraudOrder({ nm_id: index + 1, sum, date_from: dateFrom, date_to: dateTo }));

  it("groups orders by week, the later week first, with the withholding over 100 000 ₽", () => {
    const orders = [...week("2025-03-03", "2025-03-09", [60_000, 40_000]), ...week("2025-03-10", "2025-03-16", [50_000])];
    expect(antifraudWeeks(orders).map((w) => [w.date_to, w.total, w.count])).toEqual([
      ["2025-03-16", 50_000, 1],
      ["2025-03-09", 100_000, 2],
    ]);
    const rows = antifraudModel(orders).rows.map((row) => texts(row.cells));
    expect(rows).toEqual([
      ["10.03.2025 — 16.03.2025", "1", `50${NBSP}000`, "0", "⚠️ Близко к порогу"],
      ["03.03.2025 — 09.03.2025", "2", `100${NBSP}000`, `~30${NBSP}000`, "🚨 Удержание"],
    ]);
    expect(texts(antifraudModel(week("2025-03-10", "2025-03-16", [49_999])).rows[0].cells)[4]).toBe("✓ Норма");
  });

  it("details a critical week and lists 20 of its 25 orders", () => {
    const detail = antifraudModel(week("2025-03-10", "2025-03-16", Array(25).fill(4_000))).rows[0].detail();
    expect(detail).toMatchObject({ kind: "antifraud", nm_id: 0, date: "2025-03-16", photo_urls: [] });
    expect(detail.title).toBe(`АНТИФРОД: удержание ~30${NBSP}000 ₽ за неделю 10.03.2025…16.03.2025`);
    expect(detail.rows.slice(0, 5)).toEqual([
      ["Период", "10.03.2025 — 16.03.2025"],
      ["Подозрительных заказов", "25"],
      ["Общая сумма заказов", `100${NBSP}000 ₽`],
      ["Расчётное удержание", `~30${NBSP}000 ₽ (30%)`],
      ["Статус", "🚨 КРИТИЧНО: порог превышен — будет удержание"],
    ]);
    const orders = detail.rows.slice(5);
    expect(orders).toHaveLength(21);
    expect(orders[0]).toEqual(["└ nm_id 1", `4${NBSP}000 ₽`]);
    expect(orders[20]).toEqual(["…", "(ещё 5 заказов)"]);
  });

  it("details a week below the threshold without a withholding", () => {
    const detail = antifraudModel(week("2025-03-10", "2025-03-16", [20_000, 30_000])).rows[0].detail();
    expect(detail.title).toBe("Антифрод: 2 подозрительных заказов за 10.03.2025…16.03.2025");
    expect(detail.rows.slice(3, 5)).toEqual([
      ["Расчётное удержание", "0 ₽ (порог 100 000 ₽ не превышен)"],
      ["Статус", "⚠️ Внимание: близко к порогу 100 000 ₽"],
    ]);
    expect(detail.rows).toHaveLength(7);
  });
});

describe("the record tables", () => {
  it("writes a penalty's cells and its detail, with dashes for what is missing", () => {
    const [row] = measurementPenaltiesModel([penalty()]).rows;
    expect(texts(row.cells)).toEqual(["20.03.2025", "12345678", "Кружки", "37%", `${MINUS}1${NBSP}235`, "✓ подтверждён"]);
    expect(row.detail().title).toBe(`Штраф за габариты: 1${NBSP}235 ₽`);
    expect(row.detail().rows).toContainEqual(["Замер: Ш×Д×В (см)", "20 × 30 × 7"]);

    const bare = measurementPenaltiesModel([penalty({ prc_over: null, is_valid: null, width: null, subject_name: null })]).rows[0];
    expect(texts(bare.cells)).toEqual(["20.03.2025", "12345678", "—", "—", `${MINUS}1${NBSP}235`, "—"]);
    expect(bare.detail().rows).toEqual(
      expect.arrayContaining([
        ["Разница в габаритах", "—"],
        ["Замер: Ш×Д×В (см)", "? × 30 × 7"],
        ["Сторно", "—"],
        ["Подтверждён?", "—"],
      ]),
    );
    expect(bare.cells[5]).toEqual({ text: "—", style: "statusUnknown" });
  });

  it.each([
    [{}, { swapOld: "красный", swapNew: "синий" }],
    [{ old_color: null, old_size: "42" }, { swapOld: "42", swapNew: "синий" }],
    [{ old_color: null, old_size: "42", new_color: null, new_size: null, new_sku: "200" }, { swapOld: "42", swapNew: "200" }],
    [{ old_color: null, old_size: "42", new_color: null }, { swapOld: "42", swapNew: "?" }],
    [{ old_color: null }, { text: "—" }],
  ])("a deduction %j swaps %j", (fields, cell) => expect(swapCell(deduction(fields))).toEqual(cell));

  it("titles a deduction by its kind, or as a swap when it has none", () => {
    expect(deductionsModel([deduction()]).rows[0].detail().title).toBe("Удержание Подмена товара: 500 ₽");
    expect(deductionsModel([deduction({ bonus_type: null })]).rows[0].detail().title).toBe("Удержание (подмена): 500 ₽");
  });

  it("counts a measurement's photos and writes a labelling fine's supply", () => {
    const photos = '["https://a.example/1.jpg", "https://a.example/2.jpg"]';
    expect(texts(warehouseMeasurementsModel([measurement({ photo_urls_json: photos }), measurement()]).rows.flatMap((row) => row.cells.slice(5)))).toEqual(["2 шт", "—"]);
    expect(texts(goodsLabelingModel([labeling(), labeling({ income_id: null, sku: null })]).rows.flatMap((row) => row.cells.slice(2, 4)))).toEqual([
      "#9001",
      "2000000000013",
      "—",
      "—",
    ]);
  });
});

describe("photo addresses", () => {
  it.each([
    ["null", []],
    ['{"url":"https://a.example/1.jpg"}', []],
    ["[not json", []],
    ["", []],
    [null, []],
    ['[42, "https://a.example/1.jpg"]', ["https://a.example/1.jpg"]],
    ['["javascript:alert(1)", "data:image/png;base64,AA", "/relative.jpg", "http://a.example/2.jpg"]', ["http://a.example/2.jpg"]],
  ])("%j gives %j", (json, urls) => expect(photoUrls(json)).toEqual(urls));

  it.each([
    ["https://a.example/x?y=1", "https://a.example/x?y=1"],
    [" JavaScript:alert(1)", null],
    ["java\tscript:alert(1)", null],
    ["vbscript:x", null],
    [42, null],
  ])("%j is shown as %j", (value, shown) => expect(safeUrl(value)).toBe(shown));
});
