// The rows the dashboard's pages held before the native side answered their figures, as
// `load_dashboard_data`, `load_dashboard_comparison` and `get_analytics` gave them: the input of the
// oracle, the page arithmetic of that time kept in this folder.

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

/** A sales-funnel row of `get_analytics`; `period` is "selected" or "past". */
export interface AnalyticsRow {
  date?: string;
  business_date: string;
  nm_id: number;
  period: string;
  metric: string;
  value: number;
}

/** A row of `get_campaign_stats`, as the advertising tab summed it: `sum` is the spend, `sum_price` the advertising revenue. */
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

/** Of a row of `get_stocks_products`, what the products at risk read. */
export interface StockRow {
  nm_id: number;
  stock_count: number;
}
