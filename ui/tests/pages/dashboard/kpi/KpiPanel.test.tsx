// The KPI panel: the stored featured list, the charted series it follows, the shared pool flag,
// and the pool's counters and search.
import { cleanup, fireEvent, render, screen, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { chartedForFeatured, movedFeatured } from "../../../../src/pages/dashboard/kpi/arrangement";
import { adMetricCatalogue, dailyMetricCatalogue, type MetricCatalogue } from "../../../../src/pages/dashboard/kpi/catalogues";
import { createChartedList } from "../../../../src/pages/dashboard/kpi/charted";
import KpiPanel, { groupCounter } from "../../../../src/pages/dashboard/kpi/KpiPanel";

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
    expect(screen.getByText("пул свёрнут · 32 метрики")).toBeTruthy();
    cleanup();
    renderPanel(adMetricCatalogue);
    expect(screen.getByText("пул свёрнут · 23 метрики")).toBeTruthy();
    expect(screen.queryByPlaceholderText("Поиск метрики…")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "＋ Добавить метрику" }));
    expect(screen.getByPlaceholderText("Поиск метрики…")).toBeTruthy();
    expect(localStorage.getItem("ql:kpi:poolCollapsed")).toBe("0");
  });

  it.each([
    [0, 1, "1 метрика"],
    [0, 2, "2 метрики"],
    [0, 5, "5 метрик"],
    [0, 11, "11 метрик"],
    [0, 21, "21 метрика"],
    [0, 32, "32 метрики"],
    [2, 9, "2 / 9 в панели"],
  ])("a group with %s featured of %s reads «%s»", (featured, total, text) => expect(groupCounter(featured, total)).toBe(text));

  it("counts the featured ids of each group and searches the titles", () => {
    localStorage.setItem("ql:kpi:featured:daily", JSON.stringify(["revenue", "net"]));
    renderPanel(dailyMetricCatalogue);
    const counter = (group: string) => within(screen.getByRole("group", { name: group })).getAllByText(/метрик|в панели/)[0].textContent;
    expect(counter("Деньги и рентабельность")).toBe("2 / 9 в панели");
    expect(counter("Объёмы")).toBe("4 метрики");
    fireEvent.input(screen.getByPlaceholderText("Поиск метрики…"), { target: { value: "  ЛОГИСТ " } });
    expect(screen.getAllByRole("group").map((group) => group.getAttribute("aria-label"))).toEqual(["Расходы и удержания"]);
    expect(within(screen.getByRole("group")).getAllByTitle("Добавить в панель")).toHaveLength(4);
  });
});
