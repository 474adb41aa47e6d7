// The records the dashboard reads from the native side, as their commands answer them.

/** One row of the normalised metrics; `product_id` 0 is the cabinet level. */
export interface MetricRow {
  date: string;
  product_id: number;
  product_name: string;
  metric: string;
  value: number | null;
  unit: string;
  source: string;
}

export interface DashboardSku {
  nm_id: number;
  name: string;
}

/** `load_dashboard_data`: the rows of a period, every SKU, and the dates of the whole table ("" when empty). */
export interface DashboardData {
  normalized_metrics: MetricRow[];
  unique_skus: DashboardSku[];
  date_range: { min: string; max: string };
}

/** A sales-funnel row of `get_analytics`; `period` is "selected" or "past". */
export interface AnalyticsRow {
  date?: string;
  business_date: string;
  nm_id: number;
  period: string;
  metric: string;
  value: number;
}

/** `load_dashboard_comparison`: the preceding period of equal length. */
export interface DashboardComparison {
  prev_metrics: MetricRow[];
  prev_analytics: AnalyticsRow[];
  data_min_date: string;
  insufficient_data: boolean;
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

/** A row of `get_campaign_stats`: `sum` is the spend, `sum_price` the advertising revenue. */
export interface CampaignRow {
  date: string;
  advert_id: number;
  nm_id: number;
  nm_name: string;
  views: number;
  clicks: number;
  orders: number;
  sum: number;
  sum_price: number;
  atbs: number;
}

export interface HelpEntry {
  metric: string;
  title: string;
  description: string;
  formula: string;
  interpretation: string;
}

export interface PlanValue {
  date: string;
  product_id: number;
  plan_metric: string;
  value: number;
}

export interface Period {
  from: string;
  to: string;
}
