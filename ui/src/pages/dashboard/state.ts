// The page-level state the six dashboard tabs share. The frame fills it (load.ts) and the tabs
// read it through `useDashboard()`; nothing here is persisted except the KPI arrangement.
import { createMemo, createSignal } from "solid-js";
import type { ChartEvent } from "../../shared/chartEventTypes";
import { DEFAULT_CAMPAIGN_SORT, type SortKey as CampaignSortKey } from "./advertising/campaignTable";
import { EMPTY_DAY_SERIES, EMPTY_FUNNEL, funnelOf } from "./aggregate";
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
import type { StockCell } from "./stock/sizePivot";
import type { StockSortKey } from "./stock/stockRows";
import type { TableSort } from "./tableSort";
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
  HelpEntry,
  Period,
  PeriodFigures,
  PlanDaySum,
  StockDays,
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

/** The stock days dated within the period (an end left empty does not bound); all days without one. */
export function stockDaysWithin(days: StockDays, period: Period | null): StockDays {
  if (!period) return days;
  const kept = days.dates.flatMap((date, index) =>
    (period.from === "" || date >= period.from) && (period.to === "" || date <= period.to) ? [index] : [],
  );
  return {
    dates: kept.map((index) => days.dates[index]),
    stock_count: kept.map((index) => days.stock_count[index]),
    stock_sum: kept.map((index) => days.stock_sum[index]),
    rows: days.rows,
  };
}

export const EMPTY_STOCK_DAYS: StockDays = { dates: [], stock_count: [], stock_sum: [], rows: 0 };
export const EMPTY_CAMPAIGN_DAYS: CampaignDays = { dates: [], views: [], clicks: [], orders: [], atbs: [], sum: [], sum_price: [] };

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
      /** The orders of the last 30 days, with the period, SKU and stocks they were counted for; none until read. */
      recentOrders: createSignal<{ place: string; stocks: StockRow[]; count: number } | null>(null),
      /** The snapshot's cells of each product and warehouse shown so far, by `stockCellsKey`. */
      cells: createSignal<Record<string, StockCell[]>>({}),
    },
  };
}

/** The heat map of the chart period and one metric, with the cells of the products read so far. */
export interface HeatState {
  period: Period;
  metric: string;
  map: HeatMapAnswer;
  /** cells[product][date] of the first `cells.length` products of `map.products`. */
  cells: number[][];
  /** The whole map's range, read once a drawing in the map's own values needs it. */
  range: HeatRange | null;
}

const NO_FIGURES: PeriodFigures = { totals: {}, roi: 0, roce: 0 };

export function createDashboardState() {
  const [tab, setTab] = createSignal<DashboardTab>("today");
  /** Every SKU and the data's first and last dates, or none before the first read. */
  const [frame, setFrame] = createSignal<DashboardFrame | null>(null);
  /** Whether the table had rows at the first read, and the chart period had any at a chart read. */
  const [chartHasRows, setChartHasRows] = createSignal(false);
  /** The daily charts' metrics of the chart period under the SKU filter. */
  const [chartSeries, setChartSeries] = createSignal<DaySeries>(EMPTY_DAY_SERIES);
  /** The chart period's funnel counts by day under the SKU filter. */
  const [chartConversions, setChartConversions] = createSignal<FunnelDays>({ dates: [], views: [], cart: [], orders: [] });
  /** The advertising chart period's metrics under the SKU filter. */
  const [adChartSeries, setAdChartSeries] = createSignal<DaySeries>(EMPTY_DAY_SERIES);
  const [preset, setPreset] = createSignal<Preset>("1d");
  /** The period of every KPI figure and comparison. */
  const [selectedPeriod, setSelectedPeriod] = periodSignal();
  /** The period of the daily charts. */
  const [chartPeriod, setChartPeriod] = periodSignal();
  const [adChartPeriod, setAdChartPeriod] = periodSignal();
  const [skuId, setSkuId] = createSignal<number | null>(null);
  const [campaignId, setCampaignId] = createSignal<number | null>(null);
  const [helpMode, setHelpMode] = createSignal(false);
  /** The preceding period's figures and funnel. */
  const [comparison, setComparison] = createSignal<DashboardPrevious | null>(null);
  /** The selected period's figures and funnel under the SKU filter. */
  const [periodAnswer, setPeriodAnswer] = createSignal<DashboardTotals | null>(null);
  /** The selected period's leak baselines and products at risk under the SKU filter. */
  const [products, setProducts] = createSignal<DashboardProducts | null>(null);
  /** The selected period's ABC/XYZ measures of all products. */
  const [abcProducts, setAbcProducts] = createSignal<AbcProducts | null>(null);
  /** The heat map of the chart period, of all products. */
  const [heat, setHeat] = createSignal<HeatState | null>(null);
  const [stocksYesterday, setStocksYesterday] = createSignal<StockRow[]>([]);
  /** The day before yesterday's stock under the SKU filter; none when it could not be read. */
  const [stockDayBefore, setStockDayBefore] = createSignal<StockDays | null>(null);
  /** The chart period's stock day by day under the SKU filter. */
  const [stockChartDays, setStockChartDays] = createSignal<StockDays>(EMPTY_STOCK_DAYS);
  /** The advertising sums per campaign and product of the selected and of the preceding period, of all products. */
  const [campaignsSelected, setCampaignsSelected] = createSignal<CampaignGroup[]>([]);
  const [campaignsPreceding, setCampaignsPreceding] = createSignal<CampaignGroup[]>([]);
  /** The advertising chart period's days under the SKU and campaign filters. */
  const [adChartCampaignDays, setAdChartCampaignDays] = createSignal<CampaignDays>(EMPTY_CAMPAIGN_DAYS);
  /** The metrics of the 42 days from today − 42 to yesterday: of all products, and under the SKU filter. */
  const [sparklineAll, setSparklineAll] = createSignal<DaySeries>(EMPTY_DAY_SERIES);
  const [sparklineOfSku, setSparklineOfSku] = createSignal<DaySeries | null>(null);
  /** The advertising days of the sparklines under the SKU and campaign filters. */
  const [sparklineCampaignDays, setSparklineCampaignDays] = createSignal<CampaignDays>(EMPTY_CAMPAIGN_DAYS);
  const [chartEvents, setChartEvents] = createSignal<ChartEvent[]>([]);
  const [plans, setPlans] = createSignal<PlanDaySum[]>([]);
  const [helpMap, setHelpMap] = createSignal<Record<string, HelpEntry>>(buildHelpMap([]));
  const [planning, setPlanning] = createSignal<PlanningConstants>({ safetyDays: 7, leadTimeDays: 14, horizonDays: 30 });
  /** The stored stock distribution of the stock tab (`get_warehouse_stock_distribution`), or none. */
  const [stockDistribution, setStockDistribution] = createSignal<unknown>(null);
  const [loading, setLoading] = createSignal(true);
  const [error, setError] = createSignal("");

  const periodFigures = createMemo(() => periodAnswer()?.figures ?? NO_FIGURES);
  const periodTotals = createMemo(() => periodFigures().totals);
  const periodFunnel = createMemo(() => {
    const funnel = periodAnswer()?.funnel;
    return funnel ? funnelOf(funnel) : EMPTY_FUNNEL;
  });
  /** The sparkline days under the SKU filter: those of all products while no SKU is chosen. */
  const sparklineSeries = createMemo(() => (skuId() === null ? sparklineAll() : (sparklineOfSku() ?? EMPTY_DAY_SERIES)));

  return {
    tab,
    setTab,
    frame,
    setFrame,
    chartHasRows,
    setChartHasRows,
    chartSeries,
    setChartSeries,
    chartConversions,
    setChartConversions,
    adChartSeries,
    setAdChartSeries,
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
    periodAnswer,
    setPeriodAnswer,
    /** The selected period's totals with ROI and ROCE, its totals by key, and its funnel. */
    periodFigures,
    periodTotals,
    periodFunnel,
    products,
    setProducts,
    abcProducts,
    setAbcProducts,
    heat,
    setHeat,
    stocksYesterday,
    setStocksYesterday,
    stockDayBefore,
    setStockDayBefore,
    stockChartDays,
    setStockChartDays,
    campaignsSelected,
    setCampaignsSelected,
    campaignsPreceding,
    setCampaignsPreceding,
    adChartCampaignDays,
    setAdChartCampaignDays,
    sparklineAll,
    setSparklineAll,
    setSparklineOfSku,
    sparklineSeries,
    sparklineCampaignDays,
    setSparklineCampaignDays,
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
