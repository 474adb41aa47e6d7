// The records the dashboard reads from the native side, as their commands answer them.

export interface DashboardSku {
  nm_id: number;
  name: string;
}

/** `get_dashboard_frame`: every SKU and the dates of the whole table ("" when empty). */
export interface DashboardFrame {
  unique_skus: DashboardSku[];
  date_range: { min: string; max: string };
}

/** A period's totals by metric key, with its ROI and ROCE. */
export interface PeriodFigures {
  totals: Record<string, number>;
  roi: number;
  roce: number;
}

/** The sales funnel of a period as the native side answers it. */
export interface NativeFunnel {
  views: number;
  cart: number;
  orders: number;
  buyouts: number;
  wishlist: number;
  cancels: number;
  view_to_cart: number;
  cart_to_order: number;
  order_to_buyout: number;
  total: number;
}

/** `get_dashboard_totals`: the selected period's figures and funnel under the SKU filter. */
export interface DashboardTotals {
  figures: PeriodFigures;
  funnel: NativeFunnel;
}

/** `get_dashboard_comparison`: the preceding period of equal length. */
export interface DashboardPrevious {
  data_min_date: string;
  insufficient_data: boolean;
  /** None when the data does not reach back far enough. */
  figures: PeriodFigures | null;
  funnel: NativeFunnel | null;
}

/** `get_dashboard_series`: the days with a row, each metric's daily sums and the weighted shares' daily means. */
export interface DaySeries {
  dates: string[];
  sums: Record<string, number[]>;
  means: Record<string, number[]>;
}

/** `get_dashboard_conversions`: the selected funnel's counts by business day. */
export interface FunnelDays {
  dates: string[];
  views: number[];
  cart: number[];
  orders: number[];
}

export interface RiskProduct {
  nm_id: number;
  name: string;
  profit: number;
  profitability: number;
  drr: number;
}

/** `get_dashboard_products`: the leak detector's medians by cost key and the products at risk. */
export interface DashboardProducts {
  leak_baselines: Record<string, number | null>;
  risk: RiskProduct[];
  /** Whether a product other than the account has a row in the period, whichever SKU is chosen. */
  period_has_products: boolean;
}

/** `get_dashboard_abc`: one list per figure, a place per product. */
export interface AbcProducts {
  nm_id: number[];
  name: string[];
  profit: number[];
  revenue: number[];
  orders: number[];
  profitability: number[];
  cv_orders: number[];
  cv_revenue: number[];
}

/** `get_dashboard_heat_map`: the map's days, its products in order and its first cells. */
export interface HeatMapAnswer {
  /** Whether the period has a row of any metric. */
  period_has_rows: boolean;
  dates: string[];
  products: number[];
  names: string[];
  /** cells[product][date] of the first products. */
  cells: number[][];
}

/** `get_dashboard_heat_range`: the smallest and the largest cell of the whole map. */
export interface HeatRange {
  min: number;
  max: number;
}

/** `get_dashboard_heat_rows`: the cells of the products asked for. */
export interface HeatRowsAnswer {
  dates: string[];
  cells: number[][];
}

/** A row of `get_stocks_products` with the native planning figures. */
export interface StockRow {
  date: string;
  nm_id: number;
  product_name: string;
  stock_count: number;
  stock_sum: number;
  orders_per_day: number;
  days_left: number;
  days_till_order: number;
  supply_plan: number;
  buyout_rate_30d: number | null;
  adjusted_orders_per_day: number | null;
  return_processing_days: number | null;
}

/** The advertising sums of one campaign and product (`get_dashboard_campaigns`): `sum` is the spend, `sum_price` the advertising revenue. */
export interface CampaignGroup {
  advert_id: number;
  nm_id: number;
  /** As the first of its days names the product; empty when none does. */
  nm_name: string;
  views: number;
  clicks: number;
  orders: number;
  sum: number;
  sum_price: number;
  atbs: number;
}

/** `get_dashboard_campaign_days`: the advertising sums of each day with statistics. */
export interface CampaignDays {
  dates: string[];
  views: number[];
  clicks: number[];
  orders: number[];
  atbs: number[];
  sum: number[];
  sum_price: number[];
}

/** `get_dashboard_stock_days`: the units and value in stock of each day, and the period's rows of every product. */
export interface StockDays {
  dates: string[];
  stock_count: number[];
  stock_sum: number[];
  rows: number;
}

export interface HelpEntry {
  metric: string;
  title: string;
  description: string;
  formula: string;
  interpretation: string;
}

/** A day's plan of one plan metric, summed over the products under the SKU filter. */
export interface PlanDaySum {
  date: string;
  plan_metric: string;
  value: number;
}

export interface Period {
  from: string;
  to: string;
}
