// The KPI panel: the stored featured list, the charted series it follows, the shared pool flag,
// the pool's counters and search, and the card values of the daily set.
import { cleanup, fireEvent, render, screen, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { buildMetricSeries } from "../../../src/pages/dashboard/aggregate";
import { chartedForFeatured, movedFeatured } from "../../../src/pages/dashboard/kpi/arrangement";
import { adMetricCatalogue, dailyMetricCatalogue, type MetricCatalogue } from "../../../src/pages/dashboard/kpi/catalogues";
import { createChartedList } from "../../../src/pages/dashboard/kpi/charted";
import { DAILY_VALUE_KEYS, dailyModels, type DailyKpiInputs } from "../../../src/pages/dashboard/kpi/dailyCards";
import KpiPanel from "../../../src/pages/dashboard/kpi/KpiPanel";
import type { MetricRow, StockRow } from "../../../src/pages/dashboard/types";

beforeEach(() => localStorage.clear());
afterEach(cleanup);

/** The panel with plain models: each card shows its id, charted by the set's charted list. */
function renderPanel(catalogue: MetricCatalogue) {
  const charted = createChartedList(catalogue);
  const keyOf = (id: string) => catalogue.entries.find((entry) => entry.id === id)!.valueKey;
  render(() => (
    <KpiPanel
      catalogue={catalogue}
      cardModel={(id) => ({
        title: catalogue.entries.find((entry) => entry.id === id)!.title,
        valueText: "1",
        unit: "",
        tone: null,
        delta: null,
        charted: charted.isCharted(keyOf(id)),
        help: null,
      })}
      poolRow={(id) => ({ title: catalogue.entries.find((entry) => entry.id === id)!.title, valueText: "1", unit: "", delta: null })}
      onToggleChart={(id) => charted.toggle(keyOf(id))}
      onFeaturedChange={charted.followFeatured}
    />
  ));
  return charted;
}

const cardTitles = () =>
  screen
    .queryAllByRole("button")
    .filter((element) => element.hasAttribute("aria-pressed"))
    .map((card) => card.getAttribute("aria-label"));
const stored = (key: string) => JSON.parse(localStorage.getItem(key)!);

describe("the featured list", () => {
  it.each([
    [["revenue", "bogus"], ["Выручка"]],
    [["bogus"], ["Выручка", "Чистая прибыль", "Валовая рент.", "Чистая рент.", "Заказы", "Выкупы", "DRR", "Реклама"]],
    ["not a list", ["Выручка", "Чистая прибыль", "Валовая рент.", "Чистая рент.", "Заказы", "Выкупы", "DRR", "Реклама"]],
  ])("stored %j shows %j", (value, titles) => {
    localStorage.setItem("ql:kpi:featured:daily", JSON.stringify(value));
    renderPanel(dailyMetricCatalogue);
    expect(cardTitles()).toEqual(titles);
  });

  it("writes every change back: a pool click, a removal, the defaults", () => {
    localStorage.setItem("ql:kpi:featured:daily", JSON.stringify(["revenue"]));
    renderPanel(dailyMetricCatalogue);
    fireEvent.click(screen.getByRole("button", { name: /^Налог/ }));
    expect(stored("ql:kpi:featured:daily")).toEqual(["revenue", "tax"]);
    fireEvent.click(within(screen.getByRole("button", { name: "Выручка" })).getByTitle("Убрать в пул"));
    expect(stored("ql:kpi:featured:daily")).toEqual(["tax"]);
    fireEvent.click(screen.getByRole("button", { name: "⟳ По умолчанию" }));
    expect(stored("ql:kpi:featured:daily")).toEqual(dailyMetricCatalogue.defaultFeatured);
  });

  it("says so when empty", () => {
    localStorage.setItem("ql:kpi:featured:advertising", JSON.stringify(["roas"]));
    renderPanel(adMetricCatalogue);
    fireEvent.click(screen.getByTitle("Убрать в пул"));
    expect(screen.getByText(/^Панель пуста\./)).toBeTruthy();
  });

  it.each([
    [["a", "b", "c"], "a", "c", false, ["b", "a", "c"]],
    [["a", "b", "c"], "a", "c", true, ["b", "c", "a"]],
    [["a", "b", "c"], "c", "a", false, ["c", "a", "b"]],
    [["a", "b", "c"], "b", "x", false, ["a", "c", "b"]],
  ])("dragging within %j: %s onto %s (right half %s) gives %j", (ids, dragged, target, after, result) =>
    expect(movedFeatured(ids, dragged, target, after)).toEqual(result),
  );
});

describe("the charted series", () => {
  it("refuses to take off the only charted card; removing that card moves the chart to the first featured one", () => {
    localStorage.setItem("ql:kpi:charted:daily", JSON.stringify(["чистая_прибыль_руб"]));
    const charted = renderPanel(dailyMetricCatalogue);
    const net = screen.getByRole("button", { name: "Чистая прибыль" });
    expect(net.getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(net);
    expect(charted.charted()).toEqual(["чистая_прибыль_руб"]);
    fireEvent.keyDown(screen.getByRole("button", { name: "Выручка" }), { key: "Enter" });
    expect(stored("ql:kpi:charted:daily")).toEqual(["чистая_прибыль_руб", "выкупы_руб"]);
    fireEvent.click(screen.getByRole("button", { name: "Выручка" }));
    fireEvent.click(within(screen.getByRole("button", { name: "Чистая прибыль" })).getByTitle("Убрать в пул"));
    expect(charted.charted()).toEqual(["выкупы_руб"]);
    expect(stored("ql:kpi:charted:daily")).toEqual(["выкупы_руб"]);
    expect(screen.getByRole("button", { name: "Выкупы" }).getAttribute("aria-pressed")).toBe("true");
  });

  it.each([
    [["выкупы_руб", "налог_руб"], ["revenue", "net"], ["выкупы_руб"]],
    [["налог_руб"], ["net", "revenue"], ["чистая_прибыль_руб"]],
    [["налог_руб"], [], []],
  ])("%j with featured %j keeps %j", (charted, featured, kept) =>
    expect(chartedForFeatured(charted, featured, dailyMetricCatalogue)).toEqual(kept),
  );
});

describe("the pool", () => {
  it("collapses for both panels under one key", () => {
    renderPanel(dailyMetricCatalogue);
    fireEvent.click(screen.getByRole("button", { name: /Все метрики/ }));
    expect(localStorage.getItem("ql:kpi:poolCollapsed")).toBe("1");
    expect(screen.getByText("пул свёрнут · 32 метрик")).toBeTruthy();
    cleanup();
    renderPanel(adMetricCatalogue);
    expect(screen.getByText("пул свёрнут · 23 метрик")).toBeTruthy();
    expect(screen.queryByPlaceholderText("Поиск метрики…")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "＋ Добавить метрику" }));
    expect(screen.getByPlaceholderText("Поиск метрики…")).toBeTruthy();
    expect(localStorage.getItem("ql:kpi:poolCollapsed")).toBe("0");
  });

  it("counts the featured ids of each group and searches the titles", () => {
    localStorage.setItem("ql:kpi:featured:daily", JSON.stringify(["revenue", "net"]));
    renderPanel(dailyMetricCatalogue);
    const counter = (group: string) => within(screen.getByRole("group", { name: group })).getAllByText(/метрик|в панели/)[0].textContent;
    expect(counter("Деньги и рентабельность")).toBe("2 / 9 в панели");
    expect(counter("Объёмы")).toBe("4 метрик");
    fireEvent.input(screen.getByPlaceholderText("Поиск метрики…"), { target: { value: "  ЛОГИСТ " } });
    expect(screen.getAllByRole("group").map((group) => group.getAttribute("aria-label"))).toEqual(["Расходы и удержания"]);
    expect(within(screen.getByRole("group")).getAllByTitle("Добавить в панель")).toHaveLength(4);
  });
});

describe("the daily cards", () => {
  const metric = (date: string, product_id: number, key: string, value: number): MetricRow => ({
    date,
    product_id,
    product_name: "",
    metric: key,
    value,
    unit: "",
    source: "",
  });
  const stock = (nm_id: number, stock_count: number, stock_sum: number) => ({ nm_id, stock_count, stock_sum }) as StockRow;
  const inputs = (overrides: Partial<DailyKpiInputs> = {}): DailyKpiInputs => ({
    totals: {
      выкупы_руб: 1000,
      чистая_прибыль_руб: 200,
      комиссия_факт_руб: -100,
      себестоимость_товара_руб: 400,
      налог_руб: 100,
      заказы_руб: 1500,
      заказы_шт: 12,
    },
    comparison: {
      insufficient_data: false,
      data_min_date: "2025-01-01",
      prev_analytics: [],
      prev_metrics: [metric("2025-03-01", 1, "выкупы_руб", 800), metric("2025-03-01", 1, "чистая_прибыль_руб", -50)],
    },
    stocksYesterday: [stock(1, 5, 500), stock(2, 7, 700)],
    stocksDayBefore: [stock(1, 4, 400)],
    sparklineSeries: { dates: [], series: {} },
    skuId: null,
    helpMap: {},
    helpMode: false,
    isCharted: () => false,
    ...overrides,
  });

  it.each([
    ["revenue", { valueText: "1\u00a0000", unit: "руб", tone: null, delta: { text: "↑ +25.0%", sentiment: "good" } }],
    ["net", { valueText: "200", tone: "positive", delta: { text: "↑ +500.0%", sentiment: "good" } }],
    ["roi", { valueText: "33.3", unit: "%", tone: "positive" }],
    ["roce", { valueText: "50.0", unit: "%" }],
    ["stock", { valueText: "1\u00a0200", dual: { valueText: "12", unit: "шт", delta: { text: "↑ +200.0%", sentiment: "neutral" } } }],
    ["orders", { valueText: "1\u00a0500", dual: { valueText: "12", unit: "шт", delta: { text: "new" } } }],
  ])("%s", (id, expected) => expect(dailyModels(inputs()).card(id)).toMatchObject(expected));

  it("restricts the stocks to the SKU and has no previous value without a usable comparison", () => {
    expect(dailyModels(inputs({ skuId: 2 })).card("stock")).toMatchObject({ valueText: "700", dual: { valueText: "7", delta: { text: "new" } } });
    const insufficient = inputs({ comparison: { insufficient_data: true, data_min_date: "", prev_metrics: [], prev_analytics: [] } });
    expect(dailyModels(insufficient).card("revenue").delta).toBeNull();
    expect(dailyModels(inputs({ stocksDayBefore: [] })).card("stock").delta).toBeNull();
  });

  it("draws the last 42 points of a sparkline with a non-zero point, and the help only in help mode", () => {
    const rows = Array.from({ length: 50 }, (_, day) => metric(`2025-01-${String(day + 1).padStart(2, "0")}`, 1, "выкупы_руб", day));
    const series = buildMetricSeries(rows, DAILY_VALUE_KEYS);
    const entry = { metric: "выкупы_руб", title: "Выручка", description: "", formula: "", interpretation: "" };
    const models = dailyModels(inputs({ sparklineSeries: series, helpMode: true, helpMap: { выкупы_руб: entry } }));
    expect(models.card("revenue").sparkline).toMatchObject({ sentiment: "good", unit: "руб" });
    expect(models.card("revenue").sparkline!.points).toEqual(Array.from({ length: 42 }, (_, index) => index + 8));
    expect(models.card("revenue").help).toBe(entry);
    expect(models.card("net").sparkline).toBeUndefined();
    expect(dailyModels(inputs({ sparklineSeries: series })).card("revenue").help).toBeNull();
  });
});
