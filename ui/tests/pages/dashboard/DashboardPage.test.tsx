// The dashboard frame over the fake shell: the reads on mount and of the first load, the chart
// period they give, the filters, and the refresh after a synchronisation. The daily tab
// stands in for the tabs and hands the frame's state to the test.
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DashboardFrame } from "../../../src/pages/dashboard/context";
import DashboardPage from "../../../src/pages/dashboard/DashboardPage";
import { markSyncCompleted, SyncStore } from "../../../src/stores/sync";
import type { MetricRow } from "../../oracle/rows";
import { answerDashboard } from "../../support/fake_dashboard";
import { fakeChartLibrary } from "../../support/fake_charts";
import { FakeShell, settle } from "../../support/fake_shell";
import { renderPageAt } from "../../support/render_app";

vi.mock("../../../src/shared/charts/charts", async (original) => ({
  ...(await original<object>()),
  loadCharts: async () => fakeChartLibrary,
}));

const seen = vi.hoisted(() => ({ frame: null as DashboardFrame | null }));
vi.mock("../../../src/pages/dashboard/daily/DailyTab", async () => {
  const { useDashboard } = await import("../../../src/pages/dashboard/context");
  return {
    default: () => {
      seen.frame = useDashboard();
      const element = document.createElement("div");
      element.dataset.testid = "daily-tab";
      return element;
    },
  };
});

/** A local calendar date `offset` days from today. */
function localDay(offset: number): string {
  const now = new Date();
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() + offset);
  return `${day.getFullYear()}-${String(day.getMonth() + 1).padStart(2, "0")}-${String(day.getDate()).padStart(2, "0")}`;
}

const metricRow = (date: string, product_id: number, value: number): MetricRow => ({
  date,
  product_id,
  product_name: `Товар ${product_id}`,
  metric: "выкупы_руб",
  value,
  unit: "руб",
  source: "test",
});

interface Body {
  dateFrom: string | null;
  dateTo: string | null;
  skuId: number | null;
}

let shell: FakeShell;

/** The dashboard's reads over a table of rows of two products from `firstDay` days ago up to yesterday. */
function dashboardTable(firstDay: number | null) {
  const rows = firstDay === null ? [] : Array.from({ length: firstDay }, (_, index) => localDay(index - firstDay)).flatMap((date) => [metricRow(date, 1, 100), metricRow(date, 2, 50)]);
  answerDashboard(shell, {
    rows,
    skus: [
      { nm_id: 1, name: "Товар 1" },
      { nm_id: 2, name: "Товар 2" },
    ],
  });
}

const frame = () => seen.frame!;
const callsOf = (command: string) => shell.callsOf(command) as Body[];
/** Every read of a period's figures or charts. */
const PERIOD_READS = ["get_dashboard_totals", "get_dashboard_series", "get_dashboard_comparison", "get_dashboard_products"];
const periodCalls = () => shell.transport.calls.filter((call) => PERIOD_READS.includes(call.command)).map((call) => call.body as Body);

async function openDashboard() {
  renderPageAt("/dashboard", DashboardPage);
  await waitFor(() => expect(shell.count("get_dashboard_frame")).toBe(1));
  await settle();
}

async function openDailyTab() {
  await openDashboard();
  fireEvent.click(screen.getByRole("tab", { name: "Ежедневный" }));
  await waitFor(() => expect(seen.frame).not.toBeNull());
  await waitFor(() => expect(shell.count("get_dashboard_plan_days")).toBe(1));
  await settle();
}

beforeEach(() => {
  localStorage.clear();
  shell = new FakeShell();
  shell.answer("get_metrics_help", [{ metric: "roi", title: "ROI из базы", description: "", formula: "", interpretation: "" }]);
  shell.answer("get_constants", [
    { key: "min_stock_safety_days", value: 10, unit: "", description: "" },
    { key: "planning_horizon_days", value: 0, unit: "", description: "" },
  ]);
  shell.answer("get_warehouse_stock_distribution", { per_warehouse: [] });
  seen.frame = null;
  dashboardTable(null);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("the first load", () => {
  it("reads constants and help, then the data's dates, never a whole table; the live tab is first", async () => {
    await openDashboard();
    const started = shell.names().filter((name) => !["get_status", "get_realtime_today"].includes(name));
    expect(shell.callsOf("get_metrics_help")).toEqual([{}]);
    expect(shell.callsOf("get_dashboard_frame")).toEqual([{}]);
    expect(shell.count("load_dashboard_data")).toBe(0);
    expect(periodCalls().every((call) => call.dateFrom !== null && call.dateTo !== null)).toBe(true);
    expect(screen.getByRole("tab", { selected: true }).textContent).toBe("🔴 Сегодня");
    expect(screen.getAllByRole("tab").map((tab) => tab.textContent)).toEqual([
      "🔴 Сегодня",
      "Ежедневный",
      "Реклама",
      "Паттерны",
      "Склад",
      "Факторный анализ",
    ]);
    expect(screen.queryByRole("toolbar")).toBeNull();
    // The live tab draws none of the period's figures: they are read when a tab drawing them is shown.
    expect(started).toEqual(["get_constants", "get_metrics_help", "get_dashboard_frame"]);
    expect(seen.frame).toBeNull();
  });

  // Some of the figures' reads, the charts', the advertising chart's and the stock's, which a tab's first show asks for.
  const FIGURE_READS = ["get_dashboard_series", "get_dashboard_totals", "get_dashboard_campaigns"];
  const CHART_READS = ["get_dashboard_plan_days", "get_dashboard_heat_map", "get_chart_events"];
  const AD_CHART_READS = ["get_dashboard_campaign_days"];
  const STOCK_READS = ["get_stocks_products", "get_warehouse_stock_distribution"];
  const readsOf = (names: string[]) => names.filter((name) => [...FIGURE_READS, ...CHART_READS, ...AD_CHART_READS, ...STOCK_READS].includes(name));
  const answerPatterns = () => {
    shell.answer("get_orders_dt_stats", { by_hour: [], by_weekday: [], by_day_of_month: [] });
    shell.answer("get_geo_hierarchy", { level: "country", buckets: [], total_buckets: 0, has_children: true, warehouses: [], total_warehouses: 0 });
  };

  it.each([
    ["Ежедневный", [...FIGURE_READS, ...CHART_READS, "get_stocks_products"]],
    ["Реклама", [...FIGURE_READS, ...AD_CHART_READS]],
    ["Склад", STOCK_READS],
    ["Паттерны", []],
    ["Факторный анализ", []],
  ])("reads on the first show of «%s» what it draws, and nothing on the next", async (label, expected) => {
    answerPatterns();
    dashboardTable(10);
    await openDashboard();
    const tripTo = async () => {
      const before = shell.names().length;
      fireEvent.click(screen.getByRole("tab", { name: label }));
      await waitFor(() => expect(screen.queryByText("Загрузка данных...")).toBeNull());
      await settle();
      fireEvent.click(screen.getByRole("tab", { name: "🔴 Сегодня" }));
      await settle();
      return [...new Set(readsOf(shell.names().slice(before)))].sort();
    };
    expect(await tripTo()).toEqual([...expected].sort());
    expect(await tripTo()).toEqual([]);
  });

  it("reads the figures for the SKU chosen on the patterns tab once the daily tab is shown", async () => {
    answerPatterns();
    dashboardTable(10);
    await openDashboard();
    fireEvent.click(screen.getByRole("tab", { name: "Паттерны" }));
    fireEvent.change(screen.getByLabelText("SKU"), { target: { value: "2" } });
    await settle();
    expect(readsOf(shell.names())).toEqual([]);
    fireEvent.click(screen.getByRole("tab", { name: "Ежедневный" }));
    await waitFor(() => expect(frame().state.periodTotals()["выкупы_руб"]).toBe(50));
    const ofSku = ["get_dashboard_totals", "get_dashboard_comparison", "get_dashboard_products", "get_dashboard_conversions"].flatMap(callsOf);
    expect(ofSku.length).toBe(4);
    expect(ofSku.every((call) => call.skuId === 2)).toBe(true);
  });

  it.each([
    ["an empty table", null, localDay(-29), localDay(0)],
    ["data from 10 days ago", 10, localDay(-10), localDay(-1)],
    ["data from 60 days ago", 60, localDay(-29), localDay(-1)],
  ])("takes the chart period of %s", async (_case, firstDay, from, to) => {
    dashboardTable(firstDay);
    await openDailyTab();
    const { state } = frame();
    expect(state.chartPeriod()).toEqual({ from, to });
    expect(state.adChartPeriod()).toEqual({ from, to });
    expect(shell.callsOf("get_dashboard_conversions")[0]).toEqual({ dateFrom: from, dateTo: to, skuId: null });
    expect(shell.callsOf("get_dashboard_series")).toContainEqual({ dateFrom: from, dateTo: to, skuId: null });
    expect(shell.callsOf("get_dashboard_heat_map")[0]).toMatchObject({ dateFrom: from, dateTo: to });
    expect(shell.callsOf("get_dashboard_stock_days")).toContainEqual({ dateFrom: from, dateTo: to, skuId: null });
    expect(state.selectedPeriod()).toEqual({ from: localDay(-1), to: localDay(-1) });
    expect(state.loading()).toBe(false);
  });

  it("reads every tab's data: the selected period, stocks, campaigns, sparklines, events, comparison, plans", async () => {
    dashboardTable(10);
    await openDailyTab();
    const { state } = frame();
    const yesterday = localDay(-1);
    // Whole rows only of yesterday's stock, which the stock tab lists; the rest as sums.
    expect(shell.callsOf("get_stocks_products")).toEqual([{ dateFrom: yesterday, dateTo: yesterday }]);
    expect(shell.callsOf("get_dashboard_stock_days")).toContainEqual({ dateFrom: localDay(-2), dateTo: localDay(-2), skuId: null });
    expect(shell.callsOf("get_dashboard_campaigns")).toEqual(
      expect.arrayContaining([
        { dateFrom: yesterday, dateTo: yesterday },
        { dateFrom: localDay(-2), dateTo: localDay(-2) },
      ]),
    );
    // The advertising days are read once the advertising tab is shown.
    expect(shell.count("get_dashboard_campaign_days")).toBe(0);
    fireEvent.click(screen.getByRole("tab", { name: "Реклама" }));
    await waitFor(() => expect(shell.callsOf("get_dashboard_campaign_days")).toContainEqual({ dateFrom: localDay(-42), dateTo: yesterday, skuId: null, advertId: null }));
    expect(shell.count("get_campaign_stats")).toBe(0);
    expect(callsOf("get_dashboard_series")).toContainEqual({ dateFrom: localDay(-42), dateTo: yesterday, skuId: null });
    expect(callsOf("get_dashboard_totals")).toContainEqual({ dateFrom: yesterday, dateTo: yesterday, skuId: null });
    expect(callsOf("get_dashboard_products")).toEqual([{ dateFrom: yesterday, dateTo: yesterday, skuId: null }]);
    expect(shell.callsOf("get_dashboard_comparison")).toEqual([{ dateFrom: yesterday, dateTo: yesterday, skuId: null }]);
    expect(state.periodTotals()).toEqual(expect.objectContaining({ выкупы_руб: 150 }));
    // The ABC/XYZ section is closed: its figures are read once it opens.
    expect([callsOf("get_dashboard_abc"), state.abcProducts()]).toEqual([[], null]);
    expect(state.products()?.period_has_products).toBe(true);
    localStorage.setItem("dashboard_collapse_abc_xyz", "1");
    await frame().loads.abcLoad();
    expect(state.abcProducts()?.nm_id).toHaveLength(2);
    expect(callsOf("get_dashboard_abc")).toEqual([{ dateFrom: yesterday, dateTo: yesterday }]);
    expect(state.sparklineSeries().dates).toHaveLength(10);
    expect(state.planning()).toEqual({ safetyDays: 10, leadTimeDays: 14, horizonDays: 30 });
    expect(state.helpMap().roi.title).toBe("ROI из базы");
    expect(state.helpMap().cpo.title).toBe("CPO (стоимость заказа)");
  });

  it("reads the stock distribution for the stock tab, where a failing read disturbs nothing", async () => {
    const openStockTab = async () => {
      await openDailyTab();
      expect(shell.count("get_warehouse_stock_distribution")).toBe(0);
      fireEvent.click(screen.getByRole("tab", { name: "Склад" }));
      await waitFor(() => expect(shell.count("get_warehouse_stock_distribution")).toBe(1));
      await settle();
      return shell.names();
    };
    const reads = await openStockTab();
    expect(frame().state.stockDistribution()).toEqual({ per_warehouse: [] });
    cleanup();
    shell = new FakeShell();
    shell.answer("get_metrics_help", []);
    shell.fail("get_warehouse_stock_distribution", "Ошибка чтения распределения");
    dashboardTable(null);
    expect(await openStockTab()).toEqual(reads);
    expect(frame().state.error()).toBe("");
    expect(frame().state.stockDistribution()).toBeNull();
  });

  it("shows the failed read of the data's dates where the daily tab's data goes", async () => {
    shell.fail("get_dashboard_frame", "Ошибка чтения метрик: disk I/O error");
    renderPageAt("/dashboard", DashboardPage);
    fireEvent.click(screen.getByRole("tab", { name: "Ежедневный" }));
    expect(await screen.findByText("Ошибка чтения метрик: disk I/O error")).toBeTruthy();
    expect(shell.count("get_dashboard_series")).toBe(0);
    expect(shell.count("get_dashboard_conversions")).toBe(0);
  });
});

describe("the filters", () => {
  it("re-reads the comparison and both chart periods for a SKU, keeping the ABC figures and the heat map of all products", async () => {
    dashboardTable(10);
    localStorage.setItem("dashboard_collapse_abc_xyz", "1");
    await openDailyTab();
    // The advertising chart is read once its tab was shown.
    fireEvent.click(screen.getByRole("tab", { name: "Реклама" }));
    await waitFor(() => expect(shell.count("get_dashboard_campaign_days")).toBe(2));
    await settle();
    fireEvent.click(screen.getByRole("tab", { name: "Ежедневный" }));
    await settle();
    const before = {
      period: periodCalls().length,
      abc: shell.count("get_dashboard_abc"),
      heat: shell.count("get_dashboard_heat_map"),
      stocks: shell.count("get_stocks_products"),
    };
    fireEvent.change(screen.getByLabelText("SKU"), { target: { value: "2" } });
    await waitFor(() => expect(frame().state.periodTotals()["выкупы_руб"]).toBe(50));
    await settle();
    const { state } = frame();
    const chart = state.chartPeriod()!;
    const yesterday = localDay(-1);
    expect(shell.callsOf("get_dashboard_comparison").at(-1)).toEqual({ dateFrom: yesterday, dateTo: yesterday, skuId: 2 });
    expect(periodCalls().slice(before.period)).toEqual(
      expect.arrayContaining([
        { dateFrom: chart.from, dateTo: chart.to, skuId: 2 },
        { dateFrom: yesterday, dateTo: yesterday, skuId: 2 },
      ]),
    );
    expect(shell.callsOf("get_dashboard_conversions").at(-1)).toEqual({ dateFrom: chart.from, dateTo: chart.to, skuId: 2 });
    expect(shell.callsOf("get_dashboard_campaign_days")).toContainEqual({ dateFrom: chart.from, dateTo: chart.to, skuId: 2, advertId: null });
    expect(shell.callsOf("get_dashboard_stock_days")).toContainEqual({ dateFrom: chart.from, dateTo: chart.to, skuId: 2 });
    expect(state.abcProducts()!.nm_id).toEqual([1, 2]);
    expect(state.heat()!.period).toEqual(chart);
    expect(state.chartSeries().sums["выкупы_руб"].every((value) => value === 50)).toBe(true);
    // Nothing that the SKU does not change is read again.
    expect(periodCalls().slice(before.period).filter((call) => call.skuId === null)).toEqual([]);
    expect(shell.count("get_dashboard_abc")).toBe(before.abc);
    expect(shell.count("get_dashboard_heat_map")).toBe(before.heat);
    expect(shell.count("get_stocks_products")).toBe(before.stocks);
  });

  it("«Сбросить» on the month preset returns to one day, clears the SKU and loads everything again", async () => {
    dashboardTable(10);
    await openDailyTab();
    fireEvent.change(screen.getByLabelText("Сравнение"), { target: { value: "month" } });
    const yesterday = localDay(-1);
    expect(frame().state.selectedPeriod()).toEqual({ from: `${yesterday.slice(0, 8)}01`, to: yesterday });
    await waitFor(() => expect(shell.callsOf("get_dashboard_comparison").at(-1)).toMatchObject({ dateFrom: `${yesterday.slice(0, 8)}01` }));
    fireEvent.change(screen.getByLabelText("SKU"), { target: { value: "1" } });
    const wholeTableReads = () => shell.count("get_dashboard_frame");
    const plansRead = shell.count("get_dashboard_plan_days");
    expect(wholeTableReads()).toBe(1);
    fireEvent.click(screen.getByRole("button", { name: "Сбросить" }));
    await waitFor(() => expect(shell.count("get_dashboard_plan_days")).toBe(plansRead + 1));
    const { state } = frame();
    expect(wholeTableReads()).toBe(2);
    expect(state.preset()).toBe("1d");
    expect(state.skuId()).toBeNull();
    expect(state.selectedPeriod()).toEqual({ from: yesterday, to: yesterday });
    expect((screen.getByLabelText("Сравнение") as HTMLSelectElement).value).toBe("1d");
    await settle();
    expect((screen.getByLabelText("SKU") as HTMLSelectElement).value).toBe("");
  });

  it("shows the custom dates, the campaign select and help mode where they belong", async () => {
    await openDailyTab();
    fireEvent.change(screen.getByLabelText("Сравнение"), { target: { value: "custom" } });
    fireEvent.input(screen.getByLabelText("Период от"), { target: { value: "2025-01-01" } });
    fireEvent.input(screen.getByLabelText("Период до"), { target: { value: "2025-01-07" } });
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    await waitFor(() => expect(shell.callsOf("get_dashboard_comparison").at(-1)).toEqual({ dateFrom: "2025-01-01", dateTo: "2025-01-07", skuId: null }));
    expect(callsOf("get_dashboard_totals")).toContainEqual({ dateFrom: "2025-01-01", dateTo: "2025-01-07", skuId: null });
    expect(screen.queryByLabelText("Кампания")).toBeNull();
    fireEvent.click(screen.getByLabelText("Помощь"));
    expect(frame().state.helpMode()).toBe(true);
    fireEvent.click(screen.getByRole("tab", { name: "Паттерны" }));
    expect(screen.queryByLabelText("Сравнение")).toBeNull();
    expect(screen.getByLabelText("SKU")).toBeTruthy();
    fireEvent.click(screen.getByRole("tab", { name: "Склад" }));
    expect(screen.queryByRole("toolbar")).toBeNull();
  });
});

describe("the refresh after a synchronisation", () => {
  const refreshLine = "📊 Дашборд автоматически обновлён после синхронизации.";
  const refreshLines = () => SyncStore.syncLogs.filter((line) => line.endsWith(refreshLine)).length;

  it("ignores the value at mount and reloads once for each later end of a run", async () => {
    markSyncCompleted();
    await openDailyTab();
    expect(refreshLines()).toBe(0);
    const wholeTableReads = () => shell.count("get_dashboard_frame");
    expect(wholeTableReads()).toBe(1);

    await new Promise((resolve) => setTimeout(resolve, 2));
    markSyncCompleted();
    await waitFor(() => expect(refreshLines()).toBe(1));
    await settle();
    expect(refreshLines()).toBe(1);
    expect(wholeTableReads()).toBe(2);
    const yesterday = localDay(-1);
    expect(shell.callsOf("get_dashboard_comparison")).toHaveLength(2);
    expect(callsOf("get_dashboard_totals").filter((call) => call.dateFrom === yesterday && call.dateTo === yesterday)).toHaveLength(2);
  });
});
