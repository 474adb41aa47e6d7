// Every native read the dashboard frame starts: the reads on mount, the first load, the reads of
// the selected period, the comparison, the chart loads, the filter actions and the refresh after
// a synchronisation. A read whose answer is overtaken by a newer one of its kind is dropped, and
// a filter change re-reads only what it changes.
import { createEffect, createSignal, on } from "solid-js";
import {
  get_analytics,
  get_campaign_stats,
  get_chart_events,
  get_constants,
  get_metrics_help,
  get_plan_values,
  get_stocks_products,
  get_warehouse_stock_distribution,
  load_dashboard_comparison,
  load_dashboard_data,
} from "../../api/commands";
import type { ChartEvent } from "../../shared/chartEventTypes";
import { loadCharts } from "../../shared/charts/charts";
import { addDays } from "../../shared/dates";
import { appendSyncLog, SyncStore } from "../../stores/sync";
import {
  chartPeriod as firstChartPeriod,
  fallbackSelectedPeriod,
  localToday,
  localYesterday,
  periodSet,
  precedingPeriod,
  presetRange,
  sparklinePeriod,
  type Preset,
} from "./filters";
import { buildHelpMap } from "./help";
import type { DashboardState, PlanningConstants } from "./state";
import type {
  AnalyticsRow,
  CampaignRow,
  DashboardComparison,
  DashboardData,
  HelpEntry,
  MetricRow,
  Period,
  PlanValue,
  StockRow,
} from "./types";

const rowsOf = (data: DashboardData | null | undefined): MetricRow[] => data?.normalized_metrics ?? [];
const listOf = <T>(value: T[] | null | undefined): T[] => (Array.isArray(value) ? value : []);
const periodKey = (period: Period) => `${period.from}..${period.to}`;

/** Each kind of read answers only while no newer read of its kind has started. */
function createTickets() {
  const last = new Map<string, number>();
  return (kind: string) => {
    const ticket = (last.get(kind) ?? 0) + 1;
    last.set(kind, ticket);
    return () => last.get(kind) === ticket;
  };
}

/** The planning constants that are stored with a value above 0. */
function planningFrom(rows: { key: string; value: number }[], current: PlanningConstants): PlanningConstants {
  const stored = (key: string, fallback: number) => {
    const value = rows.find((row) => row.key === key)?.value;
    return typeof value === "number" && value > 0 ? value : fallback;
  };
  return {
    safetyDays: stored("min_stock_safety_days", current.safetyDays),
    leadTimeDays: stored("logistics_leadtime_days", current.leadTimeDays),
    horizonDays: stored("planning_horizon_days", current.horizonDays),
  };
}

export function createDashboardLoads(state: DashboardState) {
  const take = createTickets();
  // Rows that hold all products of a period stay valid while only the SKU changes: the period
  // they were read for is kept, and a synchronisation or a first load forgets them.
  const readFor = new Map<"abc" | "heat" | "periodFunnel", string>();
  const [refreshes, setRefreshes] = createSignal(0);

  /** Stores a read's answer, or `empty` when it fails; nothing when a newer read of its kind started. */
  async function read<T>(kind: string, request: () => Promise<T>, store: (value: T) => void, empty: T): Promise<void> {
    const current = take(kind);
    let value: T;
    try {
      value = (await request()) ?? empty;
    } catch {
      value = empty;
    }
    if (current()) store(value);
  }

  /** Heat rows read without a SKU: they replace any heat read still on its way. */
  function setHeatOfAllProducts(rows: MetricRow[], period: Period | null) {
    take("heat");
    state.setHeatRows(rows);
    if (period) readFor.set("heat", periodKey(period));
  }

  const campaigns = (period: Period) => () => get_campaign_stats<CampaignRow[]>(period.from, period.to).then(listOf);
  const stocks = (period: Period) => () => get_stocks_products<StockRow[]>(period.from, period.to).then(listOf);

  function readCampaignPeriods(period: Period) {
    return Promise.all([
      read("campaignsSelected", campaigns(period), state.setCampaignRowsSelected, []),
      read("campaignsPreceding", campaigns(precedingPeriod(period)), state.setCampaignRowsPreceding, []),
    ]);
  }

  function readRecentStocks() {
    const yesterday = localYesterday();
    const dayBefore = addDays(yesterday, -1);
    return Promise.all([
      read("stocksYesterday", stocks({ from: yesterday, to: yesterday }), state.setStocksYesterday, []),
      read("stocksDayBefore", stocks({ from: dayBefore, to: dayBefore }), state.setStocksDayBefore, []),
    ]);
  }

  /** The comparison of the selected period; `withCampaigns` also re-reads its campaign rows and the preceding ones. */
  async function comparisonLoad(withCampaigns: boolean): Promise<void> {
    const period = state.selectedPeriod();
    if (!periodSet(period)) {
      state.setComparison(null);
      return;
    }
    const sku = state.skuId();
    await read<DashboardComparison | null>(
      "comparison",
      () => load_dashboard_comparison<DashboardComparison>(period.from, period.to, sku),
      state.setComparison,
      null,
    );
    if (withCampaigns) await readCampaignPeriods(period);
  }

  /** The daily charts' data for the chart period and the SKU; `skuOnly` keeps what the SKU does not change. */
  async function chartLoad(skuOnly = false): Promise<void> {
    const period = state.chartPeriod();
    if (!periodSet(period)) return;
    const sku = state.skuId();
    const current = take("chart");
    let data: DashboardData;
    try {
      data = await load_dashboard_data<DashboardData>(period.from, period.to, sku);
    } catch (error) {
      if (current()) state.setError(String(error));
      return;
    }
    if (!current()) return;
    state.setChartData(data);
    const key = periodKey(period);
    if (sku === null) setHeatOfAllProducts(rowsOf(data), period);
    else if (readFor.get("heat") !== key) {
      await read(
        "heat",
        () => load_dashboard_data<DashboardData>(period.from, period.to, null).then(rowsOf),
        (rows) => {
          state.setHeatRows(rows ?? rowsOf(data));
          if (rows) readFor.set("heat", key);
        },
        null as MetricRow[] | null,
      );
    }
    if (skuOnly) return;
    await Promise.all([
      read("chartFunnel", () => get_analytics<AnalyticsRow[]>(period.from, period.to).then(listOf), state.setChartFunnelRows, []),
      read("stocksChart", stocks(period), state.setStocksChartPeriod, []),
    ]);
  }

  /** The campaign rows of the advertising chart period. */
  async function adChartLoad(): Promise<void> {
    const period = state.adChartPeriod();
    if (periodSet(period)) await read("campaignsAdChart", campaigns(period), state.setCampaignRowsAdChart, []);
  }

  /** The reads of the selected period: its rows under the SKU, the ABC rows of all products, its funnel rows. */
  async function periodReads(period: Period, sku: number | null): Promise<void> {
    const key = periodKey(period);
    // Without a SKU the period's own rows are the ABC rows: an ABC read still on its way is void.
    if (sku === null) take("abc");
    else if (readFor.get("abc") !== key) {
      void read(
        "abc",
        () => load_dashboard_data<DashboardData>(period.from, period.to, null).then(rowsOf),
        (rows) => {
          state.setAbcRows(rows ?? []);
          if (rows) readFor.set("abc", key);
        },
        null as MetricRow[] | null,
      );
    }
    const current = take("period");
    let rows: MetricRow[];
    try {
      rows = rowsOf(await load_dashboard_data<DashboardData>(period.from, period.to, sku));
    } catch {
      return;
    }
    if (!current()) return;
    state.setPeriodRows(rows);
    if (sku === null) {
      state.setAbcRows(rows);
      readFor.set("abc", key);
    }
    if (readFor.get("periodFunnel") === key) return;
    await read(
      "periodFunnel",
      () => get_analytics<AnalyticsRow[]>(period.from, period.to).then(listOf),
      (funnel) => {
        state.setPeriodFunnelRows(funnel ?? []);
        if (funnel) readFor.set("periodFunnel", key);
      },
      null as AnalyticsRow[] | null,
    );
  }

  /** The whole table, the periods it gives, and every read of the tabs. */
  async function firstLoad(): Promise<void> {
    const current = take("first");
    readFor.clear();
    state.setLoading(true);
    state.setError("");
    try {
      let data: DashboardData;
      try {
        data = await load_dashboard_data<DashboardData>(null, null, null);
      } catch (error) {
        if (current()) state.setError(String(error));
        return;
      }
      if (!current()) return;
      state.setChartData(data);
      const today = localToday();
      const range = data?.date_range ?? { min: "", max: "" };
      const chart = firstChartPeriod(range, today);
      state.setChartPeriod(chart);
      state.setAdChartPeriod(chart);
      setHeatOfAllProducts(rowsOf(data), chart);
      const selected = presetRange(state.preset(), localYesterday()) ?? fallbackSelectedPeriod(range, today);
      state.setSelectedPeriod(selected);
      const sparkline = sparklinePeriod(today);
      await Promise.all([
        read("chartFunnel", () => get_analytics<AnalyticsRow[]>(chart.from, chart.to).then(listOf), state.setChartFunnelRows, []),
        readRecentStocks(),
        read("stocksChart", stocks(chart), state.setStocksChartPeriod, []),
        readCampaignPeriods(selected),
        read("campaignsAdChart", campaigns(chart), state.setCampaignRowsAdChart, []),
        read(
          "sparkline",
          () => load_dashboard_data<DashboardData>(sparkline.from, sparkline.to, null).then(rowsOf),
          state.setSparklineRows,
          [],
        ),
        read("sparklineCampaigns", campaigns(sparkline), state.setSparklineCampaignRows, []),
        read("chartEvents", () => get_chart_events<ChartEvent[]>().then(listOf), state.setChartEvents, []),
      ]);
      // The campaign rows of both periods were read just above.
      await comparisonLoad(false);
      await read("plans", () => get_plan_values<PlanValue[]>().then(listOf), state.setPlans, []);
    } finally {
      if (current()) state.setLoading(false);
    }
  }

  /** On mount: the chart library, the stock distribution, constants and help, then the first load. */
  async function mount(): Promise<void> {
    void loadCharts().catch(() => {});
    const constants = get_constants<{ key: string; value: number }[]>()
      .then((rows) => state.setPlanning(planningFrom(listOf(rows), state.planning())))
      .catch(() => {});
    const help = get_metrics_help<HelpEntry[]>()
      .then((rows) => state.setHelpMap(buildHelpMap(listOf(rows))))
      .catch(() => {});
    get_warehouse_stock_distribution()
      .then(state.setStockDistribution)
      .catch(() => {});
    await Promise.all([constants, help]);
    await firstLoad();
  }

  /** After a synchronisation the page's data is read again; the sync log says so. */
  async function refreshAfterSync(): Promise<void> {
    try {
      readFor.clear();
      const data = await load_dashboard_data<DashboardData>(null, null, null);
      state.setChartData(data);
      setHeatOfAllProducts(rowsOf(data), null);
      if (periodSet(state.chartPeriod())) await chartLoad();
      if (periodSet(state.selectedPeriod())) await comparisonLoad(true);
      const sparkline = sparklinePeriod(localToday());
      await Promise.all([
        readRecentStocks(),
        read(
          "sparkline",
          () => load_dashboard_data<DashboardData>(sparkline.from, sparkline.to, null).then(rowsOf),
          state.setSparklineRows,
          [],
        ),
      ]);
      // The selected period's rows carry the KPI figures: they are read again too.
      setRefreshes((count) => count + 1);
      appendSyncLog("📊 Дашборд автоматически обновлён после синхронизации.");
    } catch (error) {
      console.error("Dashboard auto-refresh failed:", error);
    }
  }

  /** The reactive reads of the page: the selected period's rows, and the refresh after a synchronisation. */
  function watch(): void {
    createEffect(
      on([state.selectedPeriod, state.skuId, refreshes], ([period, sku]) => {
        if (periodSet(period)) void periodReads(period, sku);
      }),
    );
    createEffect(
      on(
        () => SyncStore.lastSyncCompletedAt,
        (completedAt) => {
          if (completedAt !== null) void refreshAfterSync();
        },
        { defer: true },
      ),
    );
  }

  const choosePreset = (preset: Preset) => {
    state.setPreset(preset);
    const range = presetRange(preset, localYesterday());
    if (range) state.setSelectedPeriod(range);
    void comparisonLoad(true);
  };

  const applyCustomPeriod = () => {
    state.setPreset("custom");
    void comparisonLoad(true);
  };

  const selectSku = (skuId: number | null) => {
    state.setSkuId(skuId);
    void Promise.all([comparisonLoad(false), chartLoad(true), adChartLoad()]);
  };

  const reset = () => {
    state.setSkuId(null);
    state.setPreset("1d");
    state.setSelectedPeriod(presetRange("1d", localYesterday()));
    void firstLoad();
  };

  /** The daily tab's chart events again, after one was added. */
  const reloadChartEvents = () => read("chartEvents", () => get_chart_events<ChartEvent[]>().then(listOf), state.setChartEvents, []);

  return { mount, watch, firstLoad, comparisonLoad, chartLoad, adChartLoad, choosePreset, applyCustomPeriod, selectSku, reset, reloadChartEvents };
}

export type DashboardLoads = ReturnType<typeof createDashboardLoads>;
