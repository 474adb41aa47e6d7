// Every native read the dashboard frame starts: the reads on mount, the first load, the reads a
// tab draws from at its first show, the reads of the selected period, the comparison, the chart
// loads, the filter actions and the refresh after a synchronisation. Each read asks the native
// side for the figures one part of the page draws, for the period and the product that part shows.
// A read whose answer is overtaken by a newer one of its kind is dropped, and a filter change
// re-reads only what it changes.
import { createEffect, createMemo, createSignal, on } from "solid-js";
import {
  get_chart_events,
  get_constants,
  get_dashboard_abc,
  get_dashboard_campaign_days,
  get_dashboard_campaigns,
  get_dashboard_comparison,
  get_dashboard_conversions,
  get_dashboard_frame,
  get_dashboard_heat_map,
  get_dashboard_heat_range,
  get_dashboard_heat_rows,
  get_dashboard_plan_days,
  get_dashboard_products,
  get_dashboard_series,
  get_dashboard_stock_days,
  get_dashboard_totals,
  get_metrics_help,
  get_stocks_products,
  get_warehouse_stock_distribution,
} from "../../api/commands";
import type { ChartEvent } from "../../shared/chartEventTypes";
import { loadCharts } from "../../shared/charts/charts";
import { addDays } from "../../shared/dates";
import { appendSyncLog, SyncStore } from "../../stores/sync";
import { EMPTY_DAY_SERIES } from "./aggregate";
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
import { ABC_SECTION, readSectionOpen } from "./daily/collapse";
import { drawsOwnValues } from "./daily/heatMap";
import { buildHelpMap } from "./help";
import { EMPTY_CAMPAIGN_DAYS, EMPTY_STOCK_DAYS, type DashboardState, type DashboardTab, type PlanningConstants } from "./state";
import type {
  AbcProducts,
  CampaignDays,
  CampaignGroup,
  DashboardFrame,
  DashboardPrevious,
  DashboardProducts,
  DashboardTotals,
  DaySeries,
  FunnelDays,
  HeatMapAnswer,
  HeatRange,
  HeatRowsAnswer,
  HelpEntry,
  Period,
  PlanDaySum,
  StockDays,
  StockRow,
} from "./types";

const listOf = <T>(value: T[] | null | undefined): T[] => (Array.isArray(value) ? value : []);
const periodKey = (period: Period) => `${period.from}..${period.to}`;
const NO_FUNNEL_DAYS: FunnelDays = { dates: [], views: [], cart: [], orders: [] };

/**
 * The selected period's figures, campaigns, comparison and sparklines; the daily charts; the
 * advertising chart; the stock of yesterday and the day before; the stored stock distribution.
 */
type ReadGroup = "figures" | "charts" | "adCharts" | "stocks" | "distribution";
/** The reads beyond the data's dates each tab draws from: asked the first time the tab is shown. */
const TAB_READS: Partial<Record<DashboardTab, ReadGroup[]>> = {
  daily: ["figures", "charts", "stocks"],
  advertising: ["figures", "adCharts"],
  stock: ["stocks", "distribution"],
};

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
  // Figures of all products of a period stay valid while only the SKU changes: the period they
  // were read for is kept, and a synchronisation or a first load forgets them.
  const readFor = new Map<"abc" | "heat", string>();
  // The chart period and SKU the last chart read was started for.
  let chartReadKey = "";
  let adChartReadKey = "";
  const [refreshes, setRefreshes] = createSignal(0);
  // The groups of reads the tabs shown so far draw from, those read since the data's dates, and
  // whether the data's dates are read.
  const [shown, setShown] = createSignal<ReadGroup[]>([]);
  const wants = (group: ReadGroup) => shown().includes(group);
  const figuresShown = createMemo(() => wants("figures"));
  const readGroups = new Set<ReadGroup>();
  let frameRead = false;
  let reading: Promise<unknown> = Promise.resolve();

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

  const campaigns = (period: Period) => () => get_dashboard_campaigns<CampaignGroup[]>(period.from, period.to).then(listOf);
  /** The advertising days of a period under the SKU and campaign filters. */
  const campaignDays = (period: Period) => () =>
    get_dashboard_campaign_days<CampaignDays>(period.from, period.to, state.skuId(), state.campaignId());
  const stocks = (period: Period) => () => get_stocks_products<StockRow[]>(period.from, period.to).then(listOf);
  /** The stock of a period day by day under the SKU filter. */
  const stockDays = (period: Period) => () => get_dashboard_stock_days<StockDays>(period.from, period.to, state.skuId());
  const series = (period: Period, sku: number | null) => () => get_dashboard_series<DaySeries>(period.from, period.to, sku);

  function readCampaignPeriods(period: Period) {
    return Promise.all([
      read("campaignsSelected", campaigns(period), state.setCampaignsSelected, []),
      read("campaignsPreceding", campaigns(precedingPeriod(period)), state.setCampaignsPreceding, []),
    ]);
  }

  function readRecentStocks() {
    const yesterday = localYesterday();
    return Promise.all([read("stocksYesterday", stocks({ from: yesterday, to: yesterday }), state.setStocksYesterday, []), readStockDayBefore()]);
  }

  /** The day before yesterday's stock under the SKU filter, which the stock cards compare with. */
  function readStockDayBefore() {
    const dayBefore = addDays(localYesterday(), -1);
    return read("stockDayBefore", stockDays({ from: dayBefore, to: dayBefore }), state.setStockDayBefore, null as StockDays | null);
  }

  /** The sparklines' advertising days under the SKU and campaign filters. */
  const readSparklineCampaigns = () =>
    read("sparklineCampaigns", campaignDays(sparklinePeriod(localToday())), state.setSparklineCampaignDays, EMPTY_CAMPAIGN_DAYS);

  /** The sparklines' days: of all products, and under the SKU filter when one is chosen. */
  function readSparklines(withAll: boolean) {
    const period = sparklinePeriod(localToday());
    const sku = state.skuId();
    const reads: Promise<void>[] = [];
    if (withAll) reads.push(read("sparkline", series(period, null), state.setSparklineAll, EMPTY_DAY_SERIES));
    if (sku === null) take("sparklineSku");
    else reads.push(read("sparklineSku", series(period, sku), state.setSparklineOfSku, null as DaySeries | null));
    return Promise.all(reads);
  }

  /** The comparison of the selected period; `withCampaigns` also re-reads its campaign rows and the preceding ones. */
  async function comparisonLoad(withCampaigns: boolean): Promise<void> {
    const period = state.selectedPeriod();
    if (!periodSet(period)) {
      take("comparison");
      state.setComparison(null);
      return;
    }
    const sku = state.skuId();
    const comparison = read<DashboardPrevious | null>(
      "comparison",
      () => get_dashboard_comparison<DashboardPrevious>(period.from, period.to, sku),
      state.setComparison,
      null,
    );
    await Promise.all([comparison, ...(withCampaigns ? [readCampaignPeriods(period)] : [])]);
  }

  /** The whole map's range when the map is drawn in its own values; none on failure. */
  async function heatRange(period: Period, metric: string, dates: number): Promise<HeatRange | null> {
    if (!drawsOwnValues(state.tabs.daily.heatMode[0](), dates)) return null;
    try {
      return await get_dashboard_heat_range<HeatRange>(period.from, period.to, metric);
    } catch {
      return null;
    }
  }

  /** The heat map of the chart period and the chosen metric, its first products, and its range when drawn in its values. */
  async function heatLoad(): Promise<void> {
    const period = state.chartPeriod();
    if (!periodSet(period)) return;
    const metric = state.tabs.daily.heatMetric[0]();
    const current = take("heat");
    let map: HeatMapAnswer;
    try {
      map = await get_dashboard_heat_map<HeatMapAnswer>(period.from, period.to, metric);
    } catch {
      if (current()) state.setHeat(null);
      return;
    }
    if (!current()) return;
    const range = await heatRange(period, metric, map.dates.length);
    if (!current()) return;
    take("heatMore");
    state.setHeat({ period, metric, map, cells: map.cells, range });
    readFor.set("heat", `${periodKey(period)}\u0000${metric}`);
  }

  /** The range of the map shown, once the seller draws it in its own values. */
  async function heatRangeLoad(): Promise<void> {
    const heat = state.heat();
    if (!heat || heat.range) return;
    const current = take("heatRange");
    const range = await heatRange(heat.period, heat.metric, heat.map.dates.length);
    const now = state.heat();
    if (range && current() && now?.map === heat.map) state.setHeat({ ...now, range });
  }

  /** The next page of the heat map's products, when some are not read yet. */
  async function heatMore(): Promise<void> {
    const heat = state.heat();
    if (!heat || heat.cells.length >= heat.map.products.length) return;
    const next = heat.map.products.slice(heat.cells.length, heat.cells.length + heat.map.cells.length);
    const current = take("heatMore");
    let answer: HeatRowsAnswer;
    try {
      answer = await get_dashboard_heat_rows<HeatRowsAnswer>(heat.period.from, heat.period.to, heat.metric, next);
    } catch {
      return;
    }
    const now = state.heat();
    if (!current() || now?.map !== heat.map || now.cells !== heat.cells) return;
    state.setHeat({ ...now, cells: [...heat.cells, ...answer.cells] });
  }

  /** Every product's value of the heat map on one of its dates, in the map's order; none on failure. */
  async function heatDay(date: string): Promise<number[] | null> {
    const heat = state.heat();
    if (!heat) return null;
    try {
      const answer = await get_dashboard_heat_rows<HeatRowsAnswer>(date, date, heat.metric, heat.map.products);
      return answer.cells.map((cells) => cells[0] ?? 0);
    } catch {
      return null;
    }
  }

  /**
   * The daily charts' figures for the chart period and the SKU: the metrics by day, the funnel and
   * the plans by day, the heat map again when its period changed. The button and a synchronisation (`all`)
   * and a SKU change (`sku`) also decide whether the tab has data and re-read the chart period's
   * stock; a period typed in or the first load (`period`) only draws.
   */
  async function chartLoad(reason: "all" | "sku" | "period" = "all"): Promise<void> {
    const explicit = reason !== "period";
    const period = state.chartPeriod();
    if (!periodSet(period)) return;
    const sku = state.skuId();
    chartReadKey = `${periodKey(period)}\u0000${sku}`;
    const current = take("chart");
    let days: DaySeries;
    try {
      days = await get_dashboard_series<DaySeries>(period.from, period.to, sku);
    } catch (error) {
      if (current() && explicit) state.setError(String(error));
      return;
    }
    if (!current()) return;
    state.setChartSeries(days);
    if (explicit) state.setChartHasRows(days.dates.length > 0);
    const heatKey = `${periodKey(period)}\u0000${state.tabs.daily.heatMetric[0]()}`;
    await Promise.all([
      read("chartFunnel", () => get_dashboard_conversions<FunnelDays>(period.from, period.to, sku), state.setChartConversions, NO_FUNNEL_DAYS),
      read("plans", () => get_dashboard_plan_days<PlanDaySum[]>(period.from, period.to, sku).then(listOf), state.setPlans, []),
      ...(readFor.get("heat") === heatKey ? [] : [heatLoad()]),
      ...(explicit ? [read("stocksChart", stockDays(period), state.setStockChartDays, EMPTY_STOCK_DAYS)] : []),
    ]);
  }

  /** The advertising chart's metrics for its period and the SKU. */
  function adChartSeriesLoad(): Promise<void> {
    const period = state.adChartPeriod();
    if (!periodSet(period)) return Promise.resolve();
    const sku = state.skuId();
    adChartReadKey = `${periodKey(period)}\u0000${sku}`;
    return read("adChartSeries", series(period, sku), state.setAdChartSeries, EMPTY_DAY_SERIES);
  }

  /** The advertising days of the advertising chart period under the SKU and campaign filters. */
  function adChartCampaignsLoad(): Promise<void> {
    const period = state.adChartPeriod();
    if (!periodSet(period)) return Promise.resolve();
    return read("campaignsAdChart", campaignDays(period), state.setAdChartCampaignDays, EMPTY_CAMPAIGN_DAYS);
  }

  /** The advertising days and the metrics of the advertising chart period. */
  async function adChartLoad(): Promise<void> {
    await Promise.all([adChartCampaignsLoad(), adChartSeriesLoad()]);
  }

  /**
   * The ABC measures of all products of the selected period, read while their section is open; a
   * closed section forgets those of another period and is read for when it opens.
   */
  function abcLoad(period: Period | null = state.selectedPeriod()): Promise<void> {
    if (!periodSet(period)) return Promise.resolve();
    const key = periodKey(period);
    if (!readSectionOpen(ABC_SECTION, false)) {
      take("abc");
      if (readFor.get("abc") !== key) {
        readFor.delete("abc");
        state.setAbcProducts(null);
      }
      return Promise.resolve();
    }
    if (readFor.get("abc") === key) return Promise.resolve();
    return read(
      "abc",
      () => get_dashboard_abc<AbcProducts>(period.from, period.to),
      (products) => {
        state.setAbcProducts(products);
        if (products) readFor.set("abc", key);
      },
      null as AbcProducts | null,
    );
  }

  /** The reads of the selected period: its figures and its products under the SKU, the ABC measures of all products while shown. */
  async function periodReads(period: Period, sku: number | null): Promise<void> {
    const current = take("period");
    const totals = get_dashboard_totals<DashboardTotals>(period.from, period.to, sku);
    const reads = [
      read("products", () => get_dashboard_products<DashboardProducts>(period.from, period.to, sku), state.setProducts, null as DashboardProducts | null),
      abcLoad(period),
    ];
    let answer: DashboardTotals;
    try {
      answer = await totals;
    } catch {
      await Promise.all(reads);
      return;
    }
    if (current()) state.setPeriodAnswer(answer);
    await Promise.all(reads);
  }

  /** What the daily and advertising tabs share: the campaigns, the sparklines, the comparison (the period's figures follow `figuresShown`). */
  async function figuresReads(): Promise<void> {
    await Promise.all([readCampaignPeriods(state.selectedPeriod()!), readSparklines(true)]);
    // The campaign rows of both periods were read just above.
    await comparisonLoad(false);
  }

  /** The daily charts of the chart period with its stock, and the chart events. */
  function chartsReads(): Promise<unknown> {
    const chart = state.chartPeriod()!;
    return Promise.all([
      chartLoad("period").then(() => read("stocksChart", stockDays(chart), state.setStockChartDays, EMPTY_STOCK_DAYS)),
      read("chartEvents", () => get_chart_events<ChartEvent[]>().then(listOf), state.setChartEvents, []),
    ]);
  }

  /** The stored stock distribution; none when it cannot be read. */
  const readDistribution = () => read("distribution", () => get_warehouse_stock_distribution(false), state.setStockDistribution, null);

  const GROUP_READS: Record<ReadGroup, () => Promise<unknown>> = {
    figures: figuresReads,
    charts: chartsReads,
    adCharts: () => Promise.all([adChartLoad(), readSparklineCampaigns()]),
    stocks: readRecentStocks,
    distribution: readDistribution,
  };

  /**
   * The reads of the groups a shown tab draws from that were not read since the data's dates; the
   * tabs load until these and the groups started before them are read.
   */
  async function readShown(): Promise<void> {
    const current = take("first");
    const groups = shown().filter((group) => !readGroups.has(group));
    for (const group of groups) readGroups.add(group);
    reading = Promise.allSettled([reading, ...groups.map((group) => GROUP_READS[group]())]);
    state.setLoading(true);
    await reading;
    if (current()) state.setLoading(false);
  }

  /** The data's dates, the periods they give, and the reads of the tabs shown so far. */
  async function firstLoad(): Promise<void> {
    const current = take("first");
    readFor.clear();
    readGroups.clear();
    frameRead = false;
    state.setLoading(true);
    state.setError("");
    let frame: DashboardFrame;
    try {
      frame = await get_dashboard_frame<DashboardFrame>();
    } catch (error) {
      if (!current()) return;
      state.setError(String(error));
      state.setLoading(false);
      return;
    }
    if (!current()) return;
    state.setFrame(frame);
    const today = localToday();
    const range = frame?.date_range ?? { min: "", max: "" };
    state.setChartHasRows(range.min !== "");
    const chart = firstChartPeriod(range, today);
    // Read with the figures: the periods set here start no read of their own.
    chartReadKey = `${periodKey(chart)}\u0000${state.skuId()}`;
    adChartReadKey = chartReadKey;
    state.setChartPeriod(chart);
    state.setAdChartPeriod(chart);
    frameRead = true;
    state.setSelectedPeriod(presetRange(state.preset(), localYesterday()) ?? fallbackSelectedPeriod(range, today));
    await readShown();
  }

  /** On mount: the chart library, constants and help, then the first load. */
  async function mount(): Promise<void> {
    void loadCharts().catch(() => {});
    const constants = get_constants<{ key: string; value: number }[]>()
      .then((rows) => state.setPlanning(planningFrom(listOf(rows), state.planning())))
      .catch(() => {});
    const help = get_metrics_help<HelpEntry[]>()
      .then((rows) => state.setHelpMap(buildHelpMap(listOf(rows))))
      .catch(() => {});
    await Promise.all([constants, help]);
    await firstLoad();
  }

  /** After a synchronisation the page's figures are read again; the sync log says so. */
  async function refreshAfterSync(): Promise<void> {
    try {
      readFor.clear();
      const frame = await get_dashboard_frame<DashboardFrame>();
      state.setFrame(frame);
      const figures = figuresShown();
      if (wants("charts") && periodSet(state.chartPeriod())) await chartLoad();
      if (figures && periodSet(state.selectedPeriod())) await comparisonLoad(true);
      await Promise.all([
        ...(wants("stocks") ? [readRecentStocks()] : []),
        ...(figures ? [readSparklines(true)] : []),
        ...(wants("adCharts") ? [adChartSeriesLoad()] : []),
      ]);
      // The selected period's figures carry the KPI cards: they are read again too.
      setRefreshes((count) => count + 1);
      appendSyncLog("📊 Дашборд автоматически обновлён после синхронизации.");
    } catch (error) {
      console.error("Dashboard auto-refresh failed:", error);
    }
  }

  /**
   * The reactive reads of the page: the selected period's figures; the charts of a chart period or
   * an advertising chart period typed in; the heat map of another metric; the refresh after a
   * synchronisation.
   */
  function watch(): void {
    createEffect(
      on([state.selectedPeriod, state.skuId, refreshes, figuresShown], ([period, sku, , figures]) => {
        if (figures && periodSet(period)) void periodReads(period, sku);
      }),
    );
    createEffect(
      on(state.tab, (tab) => {
        const added = (TAB_READS[tab] ?? []).filter((group) => !wants(group));
        if (added.length === 0) return;
        setShown([...shown(), ...added]);
        if (frameRead) void readShown();
      }),
    );
    createEffect(
      on(
        state.chartPeriod,
        (period) => {
          if (periodSet(period) && chartReadKey !== `${periodKey(period)}\u0000${state.skuId()}`) void chartLoad("period");
        },
        { defer: true },
      ),
    );
    createEffect(
      on(
        state.adChartPeriod,
        (period) => {
          if (periodSet(period) && adChartReadKey !== `${periodKey(period)}\u0000${state.skuId()}`) void adChartSeriesLoad();
        },
        { defer: true },
      ),
    );
    // The advertising days are summed under the filter bar's campaign.
    createEffect(on(state.campaignId, () => void Promise.all([adChartCampaignsLoad(), readSparklineCampaigns()]), { defer: true }));
    createEffect(on(state.tabs.daily.heatMetric[0], () => void heatLoad(), { defer: true }));
    createEffect(on(state.tabs.daily.heatMode[0], () => void heatRangeLoad(), { defer: true }));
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
    // A tab shown later reads its figures for this SKU then.
    void Promise.all([
      ...(figuresShown() ? [comparisonLoad(false), readSparklines(false)] : []),
      ...(wants("charts") ? [chartLoad("sku")] : []),
      ...(wants("adCharts") ? [adChartLoad(), readSparklineCampaigns()] : []),
      ...(wants("stocks") ? [readStockDayBefore()] : []),
    ]);
  };

  const reset = () => {
    state.setSkuId(null);
    state.setPreset("1d");
    state.setSelectedPeriod(presetRange("1d", localYesterday()));
    void firstLoad();
  };

  /** The daily tab's chart events again, after one was added. */
  const reloadChartEvents = () => read("chartEvents", () => get_chart_events<ChartEvent[]>().then(listOf), state.setChartEvents, []);

  return {
    mount,
    watch,
    firstLoad,
    comparisonLoad,
    chartLoad: () => chartLoad(),
    adChartLoad,
    heatMore,
    heatDay,
    abcLoad: () => abcLoad(),
    choosePreset,
    applyCustomPeriod,
    selectSku,
    reset,
    reloadChartEvents,
  };
}

export type DashboardLoads = ReturnType<typeof createDashboardLoads>;
