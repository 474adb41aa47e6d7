// The logistics page's computations: formatters, KPI texts, the snapshot rule, heat-map cells,
// the history chart, region health, SKU coverage, speed figures and the action messages.
import { describe, expect, it } from "vitest";
import { snapshotDayToSave } from "../../../src/pages/logistics/autoSnapshot";
import { formatHours, formatRubCompact, formatRubSigned } from "../../../src/pages/logistics/format";
import { indexDelta, kpiCards } from "../../../src/pages/logistics/kpi";
import { historyChart } from "../../../src/pages/logistics/localization/historyChart";
import { axisOf, buildCells, cellKey, cellLook, scalesOf } from "../../../src/pages/logistics/overspend/heatmap";
import { attributionParts, recomputeOutcome, shownWarnings } from "../../../src/pages/logistics/overspend/recompute";
import { officeSyncMessage, stockoutMessage } from "../../../src/pages/logistics/plan/actions";
import { cellHealth, coverageSummary, regionRows } from "../../../src/pages/logistics/priority/health";
import { formatAgo } from "../../../src/pages/logistics/speed/formatAgo";
import { completedMessage, medianTime1Text, progressPercent, sortWarehouses, type PriorityCell, type WarehouseRow } from "../../../src/pages/logistics/speed/speed";
import { quantityOf, readiness, savingsBadge, indexChange } from "../../../src/pages/logistics/simulator/simulator";
import { templateFilename } from "../../../src/pages/logistics/simulator/template";
import { ilReport, moneyReport } from "./fixtures";

const NB = "\u00a0";

describe("formatters", () => {
  it.each([
    [formatRubCompact(12345), "12k ₽"],
    [formatRubCompact(-2500000), "−2.50 млн ₽"],
    [formatRubCompact(999), "999 ₽"],
    [formatRubSigned(12345), `12${NB}345 ₽`],
    [formatRubSigned(-1234.6), `−1${NB}235 ₽`],
    [formatHours(26), "1д 2ч"],
    [formatHours(48), "2д"],
    [formatHours(23.6), "24ч"],
  ])("%s = %s", (actual, expected) => expect(actual).toBe(expected));
});

describe("KPI cards", () => {
  const history = (...rows: [string, number][]) => rows.map(([computed_for_date, localization_index]) => ({ computed_for_date, localization_index, distribution_index: 0.4 }));
  it.each([
    [[], "нет предыдущего снапшота"],
    [history(["2026-12-15", 1.1]), "нет предыдущего снапшота"],
    [history(["2026-12-15", 1.1], ["2026-12-14", 1.02]), "▼ 0.02 — улучшилась"],
    [history(["2026-12-14", 0.98]), "▲ 0.02 — больше трансферов"],
    [history(["2026-12-14", 1.004]), "без изменений"],
  ])("history %j gives %s", (rows, text) => expect(indexDelta(ilReport({ localization_index: 1.0 }), rows).text).toBe(text));

  it("names the zonal baseline on the overspend card and waits without a money report", () => {
    const zonal = kpiCards(ilReport(), [], moneyReport({ deliveries_classified: 7, baseline_source: { kind: "zonal_fallback" } }))[3];
    expect(zonal.secondary).toBe("7 доставок · оценка (зональная база)");
    expect(kpiCards(ilReport(), [], null)[3]).toMatchObject({ value: "—", secondary: "загрузка…" });
  });
});

describe("the daily snapshot", () => {
  it.each([
    [{ total_orders: 0 }, false, null, null],
    [{ total_orders: 5 }, true, null, null],
    [{ total_orders: 5 }, false, "2026-12-15", null],
    [{ total_orders: 5 }, false, "2026-12-14", "2026-12-15"],
  ])("%j while syncing %s, saved %s → %s", (fields, syncing, saved, day) =>
    expect(snapshotDayToSave(ilReport({ ...fields, computed_for_date: "2026-12-15T08:00:00" }), syncing, saved)).toBe(day),
  );
});

describe("heat map", () => {
  const routes = [
    { warehouse_fo: "ЦФО", destination_fo: "ПФО", route_class: "transfer" as const, overspend: 0 },
    { warehouse_fo: "Беларусь", destination_fo: "ЦФО", route_class: "transfer" as const, overspend: 0 },
  ];
  const cells = buildCells([{ warehouse_fo: "ЦФО", destination_fo: "ЦФО", orders: 10, is_local: true }], [
    ...routes,
    { warehouse_fo: "ЦФО", destination_fo: "ЦФО", route_class: "local", overspend: 0 },
  ]);

  it("gives every ₽ cell alpha 0.12 when all overspends are 0", () => {
    const scales = scalesOf(cells);
    for (const [key, cell] of cells) {
      const [wh, dest] = key.split("|");
      expect(cellLook(cell, wh, dest, "rub", scales).background).toEqual({ color: "success", alpha: "0.12" });
    }
  });

  it("shows a route known only to the ₽ report as — in orders mode", () => {
    const cell = cells.get(cellKey("ЦФО", "ПФО"))!;
    expect(cellLook(cell, "ЦФО", "ПФО", "orders", scalesOf(cells))).toMatchObject({ background: "muted", text: "—" });
  });

  it("orders the axis by district, then other names", () => expect(axisOf(cells)).toEqual(["ЦФО", "ПФО", "Беларусь"]));

  it("fills the meter for a report without deliveries and hides attribution warnings", () => {
    expect(attributionParts(0, 0, 0)).toEqual({ done: "100.0", pending: "0.0" });
    expect(shownWarnings(["5 доставок без атрибуции", "Маршрут для 3 не определён", "Мало данных"])).toEqual(["Мало данных"]);
  });

  it.each([
    [undefined, "⚠️ Materialize вернул отчёт без секции `orders_geo` — что-то пошло не так. Проверьте логи.", false],
    [
      [{ class: "orders_geo", rows_inserted: 0, blobs_read: 0, duration_ms: 5 }],
      "ℹ️ В raw cache нет сохранённых ответов `wb_orders` — нечего пересчитывать. Запустите основной sync «Синхронизация» хотя бы раз.",
      true,
    ],
  ])("recompute %j", (perClass, message, reload) => expect(recomputeOutcome(perClass)).toEqual({ message, reload }));
});

describe("history chart", () => {
  it("spans 0.85 … 1.15 and lays both lines on the baseline when every value is 1.0", () => {
    const chart = historyChart([
      { computed_for_date: "2026-03-06", localization_index: 1, distribution_index: 1 },
      { computed_for_date: "2026-03-05", localization_index: 1, distribution_index: 1 },
    ]);
    expect([chart.min, chart.max].map((v) => v.toFixed(2))).toEqual(["0.85", "1.15"]);
    expect([...chart.il, ...chart.irp].every((p) => Math.abs(p.y - chart.baselineY) < 1e-9)).toBe(true);
    expect(chart.dateLabels.map((label) => label.text)).toEqual(["05.03", "06.03"]);
  });
});

describe("region health", () => {
  const cell = (region_id: number, wh_id: number, selection_rate: number): PriorityCell => ({
    region_id,
    region_name: `R${region_id}`,
    wh_id,
    office_name: `W${wh_id}`,
    selection_rate,
    samples: 1,
    avg_time1_days: 1,
    avg_time2_hours: 20,
  });
  it.each([
    [[0.85], "risk"],
    [[0.85, 0.25], "stable"],
    [[0.25, 0.2, 0.15, 0.1], "spread"],
    [[], "empty"],
  ])("rates %j → %s", (rates, kind) => expect(cellHealth(rates.map((rate, i) => cell(1, i, rate)))).toBe(kind));

  it("marks critical rows only among the five regions with most orders", () => {
    const demand = [1, 2, 3, 4, 5, 6].map((id) => ({ region_id: id, region_label: `R${id}`, orders: 100 - id }));
    const rows = regionRows(demand, demand.map((region) => cell(region.region_id, 1, 0.9)), [], []);
    expect(rows.map((row) => row.critical)).toEqual([true, true, true, true, true, false]);
  });

  it.each([
    [200, "over", "Избыток — не пополнять", "~200 дн"],
    [5, "crit", "Критический остаток", "~5 дн"],
  ])("30 orders and %s units: band %s", (units, band, title, days) => {
    const summary = coverageSummary(30, { nm_id: 1, units_in_fo: units, total_units: units, max_other_fo: null }, "ПФО");
    expect([summary.rateText, summary.bandKind, summary.recTitle, summary.daysText]).toEqual(["1.0", band, title, days]);
  });
});

describe("speed report", () => {
  const warehouse = (office_name: string, federal_district: string | null, avg_time1_days = 1): WarehouseRow => ({
    wh_id: 1,
    office_name,
    display_name: null,
    federal_district,
    is_unknown: false,
    avg_time1_days,
    avg_time2_hours: 30,
    top_choice_rate: 0.5,
    top_choice_count: 1,
    total_qty: 10,
    recommended_priority: 5,
  });
  it("takes the mean of the middle values as the median", () =>
    expect(medianTime1Text([1, 3, 2, 1].map((days) => warehouse("x", null, days)))).toBe("1.5 д"));
  it("sorts names by Russian collation and puts a missing district last", () => {
    const rows = [warehouse("ёлка", null), warehouse("Жуковский", "ЦФО"), warehouse("Екатеринбург", "УФО")];
    expect(sortWarehouses(rows, "office", "asc").map((row) => row.office_name)).toEqual(["Екатеринбург", "ёлка", "Жуковский"]);
    expect(sortWarehouses(rows, "fo", "asc").map((row) => row.federal_district)).toEqual(["УФО", "ЦФО", null]);
  });
  it.each([
    [progressPercent({ current_step: 207, total_steps: 828, message: "", requests_failed: 0 }), 25],
    [progressPercent({ current_step: 5, total_steps: 0, message: "", requests_failed: 0 }), 0],
  ])("progress %s%%", (actual, expected) => expect(actual).toBe(expected));
  it.each([
    ["completed", "✓ Refresh завершён: 500 snapshots сохранено за 312.0с"],
    ["cancelled", "⚠️ Refresh отменён"],
    ["boom", "❌ Refresh failed"],
  ])("completion %s", (status, text) => expect(completedMessage({ status, snapshots_inserted: 500, duration_ms: 312000 })).toBe(text));
  const now = Date.parse("2026-12-15T12:00:00Z");
  it.each([
    ["", "—"],
    ["2026-12-15T11:59:30Z", "только что"],
    ["2026-12-15T10:30:00Z", "1 ч назад"],
    ["2026-12-12T11:00:00Z", "3 дн назад"],
    ["2026-12-01T12:00:00Z", "01.12"],
    ["не время", "не время"],
  ])("formatAgo(%s) = %s", (text, expected) => expect(formatAgo(text, now)).toBe(expected));
});

describe("supply plan messages", () => {
  const sync = { skus_total: 10, skus_synced: 3, skus_failed: 2, rows_inserted: 40, cancelled: true, duration_ms: 42_300 };
  it.each([
    [sync, "⛔ Прервано после 3/10 SKU (42 сек). Предыдущий снапшот остался в силе."],
    [{ ...sync, cancelled: false }, "⚠️ Синк завершён: 40 строк за 42 сек, 2 SKU с ошибкой."],
    [{ ...sync, cancelled: false, skus_failed: 0 }, "✓ Синк завершён: 40 строк по 3 SKU за 42 сек."],
  ])("office sync %j", (result, text) => expect(officeSyncMessage(result)).toBe(text));
  it("passes on the warning of a check without stock data", () =>
    expect(stockoutMessage({ notifications_created: 0, notifications_critical_created: 0, burn_rates_total: 0, warnings: ["Нет остатков"] })).toBe("ℹ️ Нет остатков"));
});

describe("simulator", () => {
  it.each([
    ["20000", 10000],
    ["-5", 0],
    ["abc", 0],
    ["12", 12],
  ])("quantity %s stores %s", (typed, stored) => expect(quantityOf(typed)).toBe(stored));
  it.each([
    [0, "Заполни SKU + склад + количество"],
    [1, "Готово к расчёту: 1 симуляция"],
    [2, "Готово к расчёту: 2 симуляций"],
  ])("%s valid rows", (n, text) => expect(readiness(n)).toBe(text));
  it.each([
    [0.4, "Экономия: ≈ 0 ₽ / мес", "neutral"],
    [-1234.6, `Доп. расход: −1${NB}235 ₽ / мес`, "bad"],
    [1500, `Экономия: +1${NB}500 ₽ / мес`, "good"],
  ])("savings %s", (savings, text, tone) => expect(savingsBadge(savings)).toEqual({ text, tone }));
  it("shows no change below 0.005", () => expect(indexChange(1, 0.996)).toBeNull());
  it("names the template by the local day, west of UTC after its midnight too", () =>
    expect(templateFilename(new Date("2026-12-16T02:00:00Z"))).toBe("simulator-supply-2026-12-15.xlsx"));
});
