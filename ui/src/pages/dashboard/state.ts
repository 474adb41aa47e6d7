// The page-level state the six dashboard tabs share. The frame fills it (load.ts) and the tabs
// read it through `useDashboard()`; nothing here is persisted except the KPI arrangement.
import { createMemo, createSignal } from "solid-js";
import type { ChartEvent } from "../../shared/chartEventTypes";
import { DEFAULT_CAMPAIGN_SORT, type SortKey as CampaignSortKey } from "./advertising/campaignTable";
import { aggregatePeriodMetrics } from "./aggregate";
import type { AbcBy, AbcView, XyzBy } from "./daily/abcXyz";
import { HEAT_METRICS, type HeatMode } from "./daily/heatMap";
import { localYesterday, type Preset } from "./filters";
import { buildHelpMap } from "./help";
import { createChartedList } from "./kpi/charted";
import { adMetricCatalogue, dailyMetricCatalogue } from "./kpi/catalogues";
import type { GeoResult } from "./patterns/geoBarChart";
import type { OrderStats } from "./patterns/patternBarChart";
import { patternRange, type PatternPreset } from "./patterns/presets";
import type { StockDistribution } from "./stock/distribution";
import type { StockSortKey } from "./stock/stockRows";
import type { TableSort } from "./tableSort";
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

export type DashboardTab = "today" | "daily" | "advertising" | "patterns" | "stock" | "factor";

export const DASHBOARD_TABS: { key: DashboardTab; label: string }[] = [
  { key: "today", label: "🔴 Сегодня" },
  { key: "daily", label: "Ежедневный" },
  { key: "advertising", label: "Реклама" },
  { key: "patterns", label: "Паттерны" },
  { key: "stock", label: "Склад" },
  { key: "factor", label: "Факторный анализ" },
];

/** The rows dated within the period (an end left empty does not bound); all rows without one. */
export function rowsWithin<Row extends { date: string }>(rows: Row[], period: Period | null): Row[] {
  if (!period) return rows;
  return rows.filter((row) => (period.from === "" || row.date >= period.from) && (period.to === "" || row.date <= period.to));
}

const samePeriod = (a: Period | null, b: Period | null) => a?.from === b?.from && a?.to === b?.to;
const periodSignal = () => createSignal<Period | null>(null, { equals: samePeriod });

/** Planning constants of the stock tab, each replaced only by a stored value above 0. */
export interface PlanningConstants {
  safetyDays: number;
  leadTimeDays: number;
  horizonDays: number;
}

/**
 * What each tab shows beyond the shared filters. It lives with the page, not with the tab's
 * components, so that a tab switched away and back shows what it showed without reading again
 * (the live stock report costs a marketplace request). The live view and the factor analysis are
 * made afresh each time their tab is shown, and keep nothing here.
 */
export function createTabStates() {
  const periodEquals = { equals: (a: Period, b: Period) => a.from === b.from && a.to === b.to };
  return {
    daily: {
      waterfallExpanded: createSignal(false),
      leakKey: createSignal<string | null>(null),
      heatMetric: createSignal(HEAT_METRICS[0].key),
      heatMode: createSignal<HeatMode>("row"),
      abcBy: createSignal<AbcBy>("profit"),
      xyzBy: createSignal<XyzBy>("orders"),
      abcView: createSignal<AbcView>("pareto"),
    },
    advertising: {
      funnelCampaign: createSignal<number | null>(null),
      campaignSort: createSignal<TableSort<CampaignSortKey>>(DEFAULT_CAMPAIGN_SORT),
    },
    patterns: {
      preset: createSignal<PatternPreset>("30d"),
      period: createSignal<Period>(patternRange("30d", localYesterday())!, periodEquals),
      stats: createSignal<OrderStats | null>(null),
      geo: createSignal<GeoResult | null>(null),
      breadcrumb: createSignal<string[]>([]),
      /** The period and SKU the drill-down was made for, and what the shown figures were read for. */
      reads: { place: "", shown: "" },
    },
    stock: {
      view: createSignal<"by_sku" | "by_warehouse">("by_sku"),
      live: createSignal<StockDistribution | null>(null),
      refreshing: createSignal(false),
      refreshError: createSignal(""),
      sort: createSignal<TableSort<StockSortKey>>({ key: "days_till_order", descending: false }),
      expanded: createSignal<number | null>(null),
    },
  };
}

export function createDashboardState() {
  const [tab, setTab] = createSignal<DashboardTab>("today");
  /** The last `load_dashboard_data` of the chart period (of the whole table after a first load). */
  const [chartData, setChartData] = createSignal<DashboardData | null>(null);
  const [preset, setPreset] = createSignal<Preset>("1d");
  /** The period of every KPI figure and comparison. */
  const [selectedPeriod, setSelectedPeriod] = periodSignal();
  /** The period of the daily charts. */
  const [chartPeriod, setChartPeriod] = periodSignal();
  const [adChartPeriod, setAdChartPeriod] = periodSignal();
  const [skuId, setSkuId] = createSignal<number | null>(null);
  const [campaignId, setCampaignId] = createSignal<number | null>(null);
  const [helpMode, setHelpMode] = createSignal(false);
  const [comparison, setComparison] = createSignal<DashboardComparison | null>(null);
  /** Rows of the selected period under the SKU filter. */
  const [periodRows, setPeriodRows] = createSignal<MetricRow[]>([]);
  /** Rows of the selected period for all products. */
  const [abcRows, setAbcRows] = createSignal<MetricRow[]>([]);
  /** Rows of the chart period for all products. */
  const [heatRows, setHeatRows] = createSignal<MetricRow[]>([]);
  const [chartFunnelRows, setChartFunnelRows] = createSignal<AnalyticsRow[]>([]);
  const [periodFunnelRows, setPeriodFunnelRows] = createSignal<AnalyticsRow[]>([]);
  const [stocksYesterday, setStocksYesterday] = createSignal<StockRow[]>([]);
  const [stocksDayBefore, setStocksDayBefore] = createSignal<StockRow[]>([]);
  const [stocksChartPeriod, setStocksChartPeriod] = createSignal<StockRow[]>([]);
  const [campaignRowsSelected, setCampaignRowsSelected] = createSignal<CampaignRow[]>([]);
  const [campaignRowsPreceding, setCampaignRowsPreceding] = createSignal<CampaignRow[]>([]);
  const [campaignRowsAdChart, setCampaignRowsAdChart] = createSignal<CampaignRow[]>([]);
  /** Metric rows (all products) and campaign rows of the 42 days from today − 42 to yesterday. */
  const [sparklineRows, setSparklineRows] = createSignal<MetricRow[]>([]);
  const [sparklineCampaignRows, setSparklineCampaignRows] = createSignal<CampaignRow[]>([]);
  const [chartEvents, setChartEvents] = createSignal<ChartEvent[]>([]);
  const [plans, setPlans] = createSignal<PlanValue[]>([]);
  const [helpMap, setHelpMap] = createSignal<Record<string, HelpEntry>>(buildHelpMap([]));
  const [planning, setPlanning] = createSignal<PlanningConstants>({ safetyDays: 7, leadTimeDays: 14, horizonDays: 30 });
  /** The stored stock distribution of the stock tab (`get_warehouse_stock_distribution`), or none. */
  const [stockDistribution, setStockDistribution] = createSignal<unknown>(null);
  const [loading, setLoading] = createSignal(true);
  const [error, setError] = createSignal("");

  const periodTotals = createMemo(() => aggregatePeriodMetrics(periodRows()));
  // The chart data spans the whole table after a first load or a synchronisation: each chart
  // draws only the rows of its own period, whatever the data holds.
  const chartRows = createMemo(() => rowsWithin(chartData()?.normalized_metrics ?? [], chartPeriod()));
  const adChartRows = createMemo(() => rowsWithin(chartData()?.normalized_metrics ?? [], adChartPeriod()));
  const heatPeriodRows = createMemo(() => rowsWithin(heatRows(), chartPeriod()));

  return {
    tab,
    setTab,
    chartData,
    setChartData,
    /** The chart data's rows of the chart period, and of the advertising chart period. */
    chartRows,
    adChartRows,
    preset,
    setPreset,
    selectedPeriod,
    setSelectedPeriod,
    chartPeriod,
    setChartPeriod,
    adChartPeriod,
    setAdChartPeriod,
    skuId,
    setSkuId,
    campaignId,
    setCampaignId,
    helpMode,
    setHelpMode,
    comparison,
    setComparison,
    periodRows,
    setPeriodRows,
    periodTotals,
    abcRows,
    setAbcRows,
    heatRows,
    setHeatRows,
    /** The heat rows of the chart period. */
    heatPeriodRows,
    chartFunnelRows,
    setChartFunnelRows,
    periodFunnelRows,
    setPeriodFunnelRows,
    stocksYesterday,
    setStocksYesterday,
    stocksDayBefore,
    setStocksDayBefore,
    stocksChartPeriod,
    setStocksChartPeriod,
    campaignRowsSelected,
    setCampaignRowsSelected,
    campaignRowsPreceding,
    setCampaignRowsPreceding,
    campaignRowsAdChart,
    setCampaignRowsAdChart,
    sparklineRows,
    setSparklineRows,
    sparklineCampaignRows,
    setSparklineCampaignRows,
    chartEvents,
    setChartEvents,
    plans,
    setPlans,
    helpMap,
    setHelpMap,
    planning,
    setPlanning,
    stockDistribution,
    setStockDistribution,
    loading,
    setLoading,
    error,
    setError,
    tabs: createTabStates(),
    /** The charted series of the daily and advertising sets (their KPI panels and main charts). */
    dailyCharted: createChartedList(dailyMetricCatalogue),
    adCharted: createChartedList(adMetricCatalogue),
  };
}

export type DashboardState = ReturnType<typeof createDashboardState>;
