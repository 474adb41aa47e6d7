// The daily tab over the fake shell: adding a chart event, the link to the actions page, the
// funnel's ad split, the leak detector, the heat map's click box, the waterfall's commission
// parts, the collapsible sections, and charts that draw only their own period.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import DashboardPage from "../../../../src/pages/dashboard/DashboardPage";
import { localYesterday } from "../../../../src/pages/dashboard/filters";
import { addDays } from "../../../../src/shared/dates";
import type { MetricRow } from "../../../oracle/rows";
import type { ChartEvent } from "../../../../src/shared/chartEventTypes";
import { drawnCharts, fakeChartLibrary } from "../../../support/fake_charts";
import { answerDashboard } from "../../../support/fake_dashboard";
import { FakeShell, settle } from "../../../support/fake_shell";
import { renderPageAt } from "../../../support/render_app";
import { awayAndBack } from "../open_tab";

vi.mock("../../../../src/shared/charts/charts", async (original) => ({
  ...(await original<object>()),
  loadCharts: async () => fakeChartLibrary,
}));

const HOSTILE = "<img src=x onerror=alert(1)>";
const yesterday = localYesterday();
const row = (product_id: number, metric: string, value: number): MetricRow => ({
  date: yesterday,
  product_id,
  product_name: product_id === 2 ? HOSTILE : "Кружка",
  metric,
  value,
  unit: "",
  source: "test",
});
const event = (id: number): ChartEvent => ({
  id,
  date: yesterday,
  event_type: "other",
  description: "",
  status: "completed",
  planned_date: null,
  executed_date: yesterday,
  sku_ids: [],
  campaign_ids: [],
});

// P1 and P2 of the leak detector's worked example, with a commission at the products' usual share.
const ROWS = [
  row(1, "выкупы_руб", 6000),
  row(1, "затраты_рекламу_руб", 600),
  row(1, "комиссия_факт_руб", 1200),
  row(1, "чистая_прибыль_руб", 800),
  row(1, "выкупы_шт", 30),
  row(2, "выкупы_руб", 4000),
  row(2, "затраты_рекламу_руб", 1200),
  row(2, "комиссия_факт_руб", 800),
  row(2, "чистая_прибыль_руб", -50),
];
// The comparison the native side answers: the preceding period's rows.
const DAY_BEFORE = {
  prev_metrics: [
    { ...row(1, "выкупы_руб", 10000), date: "2000-01-01" },
    { ...row(1, "затраты_рекламу_руб", 500), date: "2000-01-01" },
    { ...row(1, "комиссия_факт_руб", 2000), date: "2000-01-01" },
  ],
  prev_analytics: [],
  data_min_date: "2000-01-01",
  insufficient_data: false,
};
const funnelRow = (metric: string, value: number) => ({ business_date: yesterday, nm_id: 1, period: "selected", metric, value });

let shell: FakeShell;
beforeEach(() => {
  localStorage.clear();
  drawnCharts.clicks.clear();
  shell = new FakeShell();
  answerDashboard(shell, {
    rows: ROWS,
    skus: [
      { nm_id: 1, name: "Кружка" },
      { nm_id: 2, name: "Чашка" },
      { nm_id: 3, name: "Блюдце" },
    ],
    range: { min: yesterday, max: yesterday },
    funnel: [funnelRow("OpenCount", 1000), funnelRow("CartCount", 100), funnelRow("OrderCount", 40)],
    comparison: DAY_BEFORE,
  });
  shell.answer("get_campaign_stats", [{ date: yesterday, advert_id: 7, nm_id: 1, clicks: 50, atbs: 0, orders: 0, views: 900, sum: 0, sum_price: 0 }]);
  shell.answer("get_plan_values", []);
  shell.answer("get_stocks_products", []);
  shell.sequence("get_chart_events", [[event(1), event(2), event(3), event(4)], [event(1), event(2), event(3), event(4), event(5)]]);
});
afterEach(cleanup);

async function openDailyTab() {
  renderPageAt("/dashboard", DashboardPage);
  fireEvent.click(screen.getByRole("tab", { name: "Ежедневный" }));
  await screen.findByText("События (4) →");
  await waitFor(() => expect(shell.count("get_plan_values")).toBe(1));
  await settle();
}

const card = (name: string) => screen.getByRole("region", { name });
const chartIn = (name: string) => within(card(name)).getByTestId("chart");
// Each chart is drawn in a task of its own: on a busy machine (the whole suite beside the native
// tests) the drawing may take seconds.
const click = async (name: string, params: object) => {
  await waitFor(() => expect(drawnCharts.clicks.has(chartIn(name))).toBe(true), { timeout: 5000 });
  drawnCharts.clicks.get(chartIn(name))!(params);
};

describe("chart events", () => {
  it("adds a completed event for all SKUs on the chosen date, reads the events again and closes", async () => {
    await openDailyTab();
    fireEvent.click(screen.getByTitle("Добавить событие"));
    const modal = screen.getByRole("dialog", { name: "Добавить событие" });
    expect(within(modal).getByText("Артикулы: все")).toBeTruthy();
    const boxes = within(modal).getAllByRole("checkbox");
    fireEvent.click(boxes[0]);
    fireEvent.click(boxes[2]);
    expect(within(modal).getByText("Артикулы: 2 выбрано")).toBeTruthy();
    fireEvent.click(boxes[0]);
    fireEvent.click(boxes[2]);
    fireEvent.input(within(modal).getByLabelText("Дата события"), { target: { value: "2025-03-05" } });
    fireEvent.click(within(modal).getByRole("button", { name: "Добавить" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(shell.callsOf("save_chart_event")).toEqual([
      { date: "2025-03-05", eventType: "other", description: "", status: "completed", plannedDate: null, executedDate: "2025-03-05", skuIds: [], campaignIds: [] },
    ]);
    expect(shell.count("get_chart_events")).toBe(2);
    expect(screen.getByText("События (5) →")).toBeTruthy();
  });

  it("waits while saving, needs a date, and stays open without a word after a failure", async () => {
    await openDailyTab();
    fireEvent.click(screen.getByTitle("Добавить событие"));
    const modal = screen.getByRole("dialog");
    const date = within(modal).getByLabelText("Дата события");
    fireEvent.input(date, { target: { value: "" } });
    expect((within(modal).getByRole("button", { name: "Добавить" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.input(date, { target: { value: "2025-03-05" } });
    const save = shell.hold("save_chart_event");
    fireEvent.click(within(modal).getByRole("button", { name: "Добавить" }));
    const waiting = within(modal).getByRole("button", { name: "..." }) as HTMLButtonElement;
    expect(waiting.disabled).toBe(true);
    await waitFor(() => expect(save.waiting()).toBe(1));
    const before = modal.textContent;
    save.fail("Не удалось сохранить событие");
    await waitFor(() => expect(within(modal).getByRole("button", { name: "Добавить" })).toBeTruthy());
    expect(screen.getByRole("dialog")).toBe(modal);
    expect(modal.textContent).toBe(before!.replace("...", "Добавить"));
    expect(shell.count("get_chart_events")).toBe(1);
  });

  it("links to the actions page", async () => {
    await openDailyTab();
    const link = screen.getByText("События (4) →");
    expect(link.getAttribute("title")).toBe("Открыть страницу управления событиями");
    fireEvent.click(link);
    await waitFor(() => expect(window.location.pathname).toBe("/actions"));
  });
});

describe("funnel and leaks", () => {
  it("splits the cart step into organic and advertising", async () => {
    await openDailyTab();
    const cart = card("Воронка продаж").querySelector('[data-step="cart"]')!;
    expect(cart.querySelector('[data-part="organic"]')!.textContent).toContain("Органика 95");
    expect(cart.querySelector('[data-part="ad"]')!.textContent).toContain("Реклама 5");
  });

  it("says there is nothing to compare with when the funnel was stored without its preceding period", async () => {
    answerDashboard(shell, {
      rows: ROWS,
      range: { min: yesterday, max: yesterday },
      funnel: [funnelRow("OpenCount", 1000), funnelRow("CartCount", 100), funnelRow("OrderCount", 40)],
      // The preceding period's funnel rows hold the selected period only.
      comparison: { ...DAY_BEFORE, prev_analytics: [{ ...funnelRow("OpenCount", 700), business_date: "2000-01-01" }] },
    });
    await openDailyTab();
    const funnelCard = card("Воронка продаж");
    expect(within(funnelCard).getByText("нет данных для сравнения")).toBeTruthy();
    expect(within(funnelCard).queryByText("new")).toBeNull();
  });

  it("says so when the period has no analytics", async () => {
    answerDashboard(shell, {
      rows: ROWS.filter((item) => item.metric !== "выкупы_шт"),
      range: { min: yesterday, max: yesterday },
      comparison: DAY_BEFORE,
    });
    await openDailyTab();
    expect(within(card("Воронка продаж")).getByText("Нет данных Analytics за выбранный период")).toBeTruthy();
  });

  it("finds advertising as the one leak of the worked example", async () => {
    await openDailyTab();
    const detector = card("Profit Leak Detector");
    const text = detector.textContent!.replace(/\u00a0|\u202f/g, " ");
    expect(text).toContain("Средний");
    expect(text).toContain("Главная утечка: Реклама");
    expect(text).toContain("Расходы: 1 800 ₽");
    expect(text).toContain("18,0% от выручки");
    expect(text).toContain("+1 300 ₽");
    expect(text).toContain("— Рост CPC в аукционе");
    expect(text).toContain("Что проверить:");
    expect(text).not.toContain("Комиссия WB");
  });
});

describe("heat map and waterfall", () => {
  it("opens the day's box with every product as text, and closes it on a second click at the spot", async () => {
    await openDailyTab();
    await click("Тепловая карта", { dataIndex: 1, seriesIndex: 0, data: [0, 1, -50], event: { offsetX: 40, offsetY: 60 } });
    const box = await screen.findByRole("dialog", { name: "Значения за день" });
    expect(box.textContent).toContain(`${HOSTILE} (2): -50 ₽`);
    expect(box.textContent).toContain("Кружка (1): 800 ₽");
    expect(box.querySelector("img")).toBeNull();
    await click("Тепловая карта", { dataIndex: 1, seriesIndex: 0, data: [0, 1, -50], event: { offsetX: 43, offsetY: 58 } });
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Значения за день" })).toBeNull());
  });

  it("says «Нет данных» for a metric without rows in the period, and draws again for one with rows", async () => {
    await openDailyTab();
    const heatMetric = within(card("Тепловая карта")).getAllByRole("combobox")[0] as HTMLSelectElement;
    fireEvent.change(heatMetric, { target: { value: "хранение_руб" } });
    await within(card("Тепловая карта")).findByText("Нет данных");
    expect(within(card("Тепловая карта")).queryByTestId("chart")).toBeNull();
    fireEvent.change(heatMetric, { target: { value: "чистая_прибыль_руб" } });
    await waitFor(() => expect(within(card("Тепловая карта")).queryByText("Нет данных")).toBeNull());
    expect(chartIn("Тепловая карта")).toBeTruthy();
  });

  it("says «Нет данных» in place of the waterfall for a period that holds no money", async () => {
    answerDashboard(shell, { rows: [row(1, "выкупы_шт", 3)], range: { min: yesterday, max: yesterday } });
    await openDailyTab();
    await within(card("Структура выручки")).findByText("Нет данных");
    expect(within(card("Структура выручки")).queryByTestId("chart")).toBeNull();
  });

  it("reads the whole map's range only once the map is drawn in its own values", async () => {
    const before = addDays(yesterday, -1);
    answerDashboard(shell, {
      rows: [...ROWS, { ...row(1, "чистая_прибыль_руб", 300), date: before }],
      skus: [{ nm_id: 1, name: "Кружка" }],
      range: { min: before, max: yesterday },
      comparison: DAY_BEFORE,
    });
    await openDailyTab();
    const heatOption = () => drawnCharts.options.filter((option) => (option as { series?: { type?: string }[] }).series?.[0]?.type === "heatmap").at(-1);
    await waitFor(() => expect(heatOption()).toMatchObject({ visualMap: { min: 0, max: 1 } }));
    expect(shell.count("get_dashboard_heat_range")).toBe(0);
    fireEvent.click(within(card("Тепловая карта")).getByLabelText("По таблице"));
    // Product 2 has no row the day before: a cell of 0 beside its -50.
    await waitFor(() => expect(heatOption()).toMatchObject({ visualMap: { min: -50, max: 800 } }));
    expect(shell.count("get_dashboard_heat_range")).toBe(1);
  });

  it("shows the commission's parts after a click on it", async () => {
    await openDailyTab();
    await click("Структура выручки", { dataIndex: 1, seriesIndex: 2, data: {}, event: {} });
    fireEvent.click(await screen.findByText("▲ Свернуть Комиссию WB"));
    await waitFor(() => expect(screen.queryByText("▲ Свернуть Комиссию WB")).toBeNull());
  });
});

describe("sections", () => {
  it("leaves out plan-fact without plans, remembers what was opened, and shows names as text", async () => {
    await openDailyTab();
    expect(screen.queryByText("📊 План — Факт")).toBeNull();
    fireEvent.click(screen.getByText("🎯 ABC/XYZ-анализ"));
    expect(localStorage.getItem("dashboard_collapse_abc_xyz")).toBe("1");
    fireEvent.click(screen.getByRole("button", { name: "Матрица" }));
    const cell = document.querySelector('[data-cell="CZ"]')!;
    // Over one day every product is Z; the only profitable one holds the whole share, so C too.
    await waitFor(() => expect(cell.textContent).toContain("2 тов."));
    expect(cell.textContent).toContain("<img src=x onerror=ale…");
    expect(cell.querySelector("img")).toBeNull();
    fireEvent.click(screen.getByText("⚠️ Товары под риском"));
    expect(screen.getByText(`${HOSTILE} (2)`)).toBeTruthy();
    fireEvent.click(screen.getByText("⚠️ Товары под риском"));
    expect(localStorage.getItem("dashboard_collapse_risk_table")).toBe("0");
  });

  it("shows plan against fact when there are plans", async () => {
    shell.answer("get_plan_values", [{ date: yesterday, product_id: 1, plan_metric: "plan_revenue", value: 8000 }]);
    localStorage.setItem("dashboard_collapse_plan_fact", "1");
    await openDailyTab();
    const planRow = await waitFor(() => document.querySelector('[data-plan-row="Выручка"]')!);
    expect(planRow.textContent).toContain("10K / 8K ₽");
    expect(planRow.textContent).toContain("125%");
  });
});

describe("chart periods", () => {
  it("draws only the chart period's dates, whatever years the chart data holds", async () => {
    answerDashboard(shell, {
      rows: [...ROWS, { ...row(1, "выкупы_руб", -12000), date: "1999-01-01" }, { ...row(1, "выкупы_руб", 5), date: "2001-04-02" }],
      skus: [{ nm_id: 1, name: "Кружка" }],
      range: { min: "1999-01-01", max: yesterday },
      comparison: DAY_BEFORE,
    });
    drawnCharts.options.length = 0;
    await openDailyTab();
    const from = (screen.getByLabelText("Начало периода графиков") as HTMLInputElement).value;
    const to = (screen.getByLabelText("Конец периода графиков") as HTMLInputElement).value;
    expect(to).toBe(yesterday);
    const drawnDates = () =>
      drawnCharts.options.flatMap((option) => {
        const axis = (option as { xAxis?: { type?: string; data?: unknown[] } }).xAxis;
        return axis?.type === "category" ? (axis.data ?? []) : [];
      });
    await waitFor(() => expect(drawnDates()).toContain(yesterday));
    expect(drawnDates().filter((date) => typeof date === "string" && /^\d{4}-/.test(date) && (date < from || date > to))).toEqual([]);
  });
});

describe("kept across tab switches", () => {
  it("keeps the waterfall's expanded commission, the heat map's metric and the ABC view without reading again", async () => {
    await openDailyTab();
    await click("Структура выручки", { dataIndex: 1, seriesIndex: 2, data: {}, event: {} });
    await screen.findByText("▲ Свернуть Комиссию WB");
    fireEvent.click(screen.getByText("🎯 ABC/XYZ-анализ"));
    fireEvent.click(screen.getByRole("button", { name: "Матрица" }));
    const heatMetric = () => within(card("Тепловая карта")).getAllByRole("combobox")[0] as HTMLSelectElement;
    const second = heatMetric().options[1].value;
    fireEvent.change(heatMetric(), { target: { value: second } });
    await settle();
    expect(await awayAndBack(shell, "Ежедневный", "Склад")).toEqual([]);
    expect(screen.getByText("▲ Свернуть Комиссию WB")).toBeTruthy();
    expect(document.querySelector('[data-cell="CZ"]')).not.toBeNull();
    expect(heatMetric().value).toBe(second);
  });
});
