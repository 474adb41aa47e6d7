// Analytics store, dashboard and realtime.
import { invoke } from "../client";
import type { Integer, Optional, Row, Text } from "./types";

export const load_dashboard_data = <T = unknown>(
  dateFrom: Optional<Text> = null,
  dateTo: Optional<Text> = null,
  skuId: Optional<Integer> = null,
) => invoke<T>("load_dashboard_data", { dateFrom, dateTo, skuId });

export const compute_factor_analysis = <T = unknown>(
  currFrom: Text,
  currTo: Text,
  prevFrom: Text,
  prevTo: Text,
  skuId: Optional<Integer> = null,
) => invoke<T>("compute_factor_analysis", { currFrom, currTo, prevFrom, prevTo, skuId });

export const load_dashboard_comparison = <T = unknown>(dateFrom: Text, dateTo: Text, skuId: Optional<Integer> = null) =>
  invoke<T>("load_dashboard_comparison", { dateFrom, dateTo, skuId });

/** The data's first and last day and the product picker's list. */
export const get_dashboard_frame = <T = unknown>() => invoke<T>("get_dashboard_frame", {});

/** A period's totals with its sales funnel, of every product or of one. */
export const get_dashboard_totals = <T = unknown>(dateFrom: Text, dateTo: Text, skuId: Optional<Integer> = null) =>
  invoke<T>("get_dashboard_totals", { dateFrom, dateTo, skuId });

/** The totals and funnel of the period as long that ends the day before. */
export const get_dashboard_comparison = <T = unknown>(dateFrom: Text, dateTo: Text, skuId: Optional<Integer> = null) =>
  invoke<T>("get_dashboard_comparison", { dateFrom, dateTo, skuId });

/** The leak detector's baselines and the products at risk. */
export const get_dashboard_products = <T = unknown>(dateFrom: Text, dateTo: Text, skuId: Optional<Integer> = null) =>
  invoke<T>("get_dashboard_products", { dateFrom, dateTo, skuId });

/** What the ABC/XYZ analysis classes every product by. */
export const get_dashboard_abc = <T = unknown>(dateFrom: Text, dateTo: Text) => invoke<T>("get_dashboard_abc", { dateFrom, dateTo });

/** A period's metrics day by day. */
export const get_dashboard_series = <T = unknown>(dateFrom: Text, dateTo: Text, skuId: Optional<Integer> = null) =>
  invoke<T>("get_dashboard_series", { dateFrom, dateTo, skuId });

/** The sales funnel's counts day by day. */
export const get_dashboard_conversions = <T = unknown>(dateFrom: Text, dateTo: Text, skuId: Optional<Integer> = null) =>
  invoke<T>("get_dashboard_conversions", { dateFrom, dateTo, skuId });

/** Each campaign and product of the period with its advertising sums. */
export const get_dashboard_campaigns = <T = unknown>(dateFrom: Text, dateTo: Text) => invoke<T>("get_dashboard_campaigns", { dateFrom, dateTo });

/** The advertising sums of each day of the period. */
export const get_dashboard_campaign_days = <T = unknown>(
  dateFrom: Text,
  dateTo: Text,
  skuId: Optional<Integer> = null,
  advertId: Optional<Integer> = null,
) => invoke<T>("get_dashboard_campaign_days", { dateFrom, dateTo, skuId, advertId });

/** The units and value in stock of each day of the period, and the period's rows of every product. */
export const get_dashboard_stock_days = <T = unknown>(dateFrom: Text, dateTo: Text, skuId: Optional<Integer> = null) =>
  invoke<T>("get_dashboard_stock_days", { dateFrom, dateTo, skuId });

/** The plans of each day of the period summed per plan metric, of every product or of one. */
export const get_dashboard_plan_days = <T = unknown>(dateFrom: Text, dateTo: Text, skuId: Optional<Integer> = null) =>
  invoke<T>("get_dashboard_plan_days", { dateFrom, dateTo, skuId });

/** The heat map of one metric: its days, its products in order and the first page of cells. */
export const get_dashboard_heat_map = <T = unknown>(dateFrom: Text, dateTo: Text, metric: Text) =>
  invoke<T>("get_dashboard_heat_map", { dateFrom, dateTo, metric });

/** The smallest and the largest cell of the heat map of one metric. */
export const get_dashboard_heat_range = <T = unknown>(dateFrom: Text, dateTo: Text, metric: Text) =>
  invoke<T>("get_dashboard_heat_range", { dateFrom, dateTo, metric });

/** The heat map's cells of the products given. */
export const get_dashboard_heat_rows = <T = unknown>(dateFrom: Text, dateTo: Text, metric: Text, productIds: Integer[]) =>
  invoke<T>("get_dashboard_heat_rows", { dateFrom, dateTo, metric, productIds });

/** What the data page's browser of the metric rows narrows and orders them by. */
export interface MetricRowsQuery {
  dateFrom: Text;
  dateTo: Text;
  search: Text;
  filters: { column: Text; values: Text[] }[];
  /** `order`: a text column's values in the order to sort them by. */
  sort: { column: Text; direction: "asc" | "desc"; order?: Text[] }[];
}

/** A row of the metric table, as a page of the data page's browser lists it. */
export interface MetricRowOfPage {
  date: Text;
  product_id: Integer;
  product_name: Text;
  metric: Text;
  value: number | null;
  unit: Text;
  source: Text;
}

/** A page of the metric rows: the first, those after or before a row shown, or the last. */
export const get_metric_rows_page = <T = unknown>(
  query: MetricRowsQuery,
  after: Optional<MetricRowOfPage>,
  before: Optional<MetricRowOfPage>,
  fromEnd: boolean,
  limit: Integer,
) => invoke<T>("get_metric_rows_page", { query, after, before, fromEnd, limit });

/** The metric rows of the period, and of them those the search and filters let through. */
export const count_metric_rows = <T = unknown>(query: MetricRowsQuery) => invoke<T>("count_metric_rows", { query });

/** The distinct values of a column of the metric rows in a period. */
export const get_metric_column_values = <T = unknown>(dateFrom: Text, dateTo: Text, column: Text) =>
  invoke<T>("get_metric_column_values", { dateFrom, dateTo, column });

/** A page of the rows of another table the data page browses (`table` its key), by key as the metric rows'. */
export const get_data_rows_page = <T = unknown>(
  table: Text,
  query: MetricRowsQuery,
  after: Optional<Row>,
  before: Optional<Row>,
  fromEnd: boolean,
  limit: Integer,
) => invoke<T>("get_data_rows_page", { table, query, after, before, fromEnd, limit });

/** The rows of the table in the period, and of them those the search and filters let through. */
export const count_data_rows = <T = unknown>(table: Text, query: MetricRowsQuery) => invoke<T>("count_data_rows", { table, query });

/** The distinct values of a column of the table in a period. */
export const get_data_column_values = <T = unknown>(table: Text, dateFrom: Text, dateTo: Text, column: Text) =>
  invoke<T>("get_data_column_values", { table, dateFrom, dateTo, column });

/** Each metric's total over the period's rows of the products given, or of every row when none is given. */
export const get_metric_totals = <T = unknown>(dateFrom: Text, dateTo: Text, productIds: Integer[], metrics: Text[]) =>
  invoke<T>("get_metric_totals", { dateFrom, dateTo, productIds, metrics });

export interface ProductAttributeRow {
  nm_id: Integer;
  product_name: Text;
  attribute_key: Text;
  value: number;
  unit: Text;
  description: Text;
  date: Text;
  wb_supply_id?: Optional<Integer>;
}

/** Spreads the row into the command's camelCase keys; no supply is sent as null. */
export const save_product_attribute = (row: ProductAttributeRow) =>
  invoke<null>("save_product_attribute", {
    nmId: row.nm_id,
    productName: row.product_name,
    attributeKey: row.attribute_key,
    value: row.value,
    unit: row.unit,
    description: row.description,
    date: row.date,
    wbSupplyId: row.wb_supply_id ?? null,
  });

export const get_campaign_stats = <T = unknown>(dateFrom: Text, dateTo: Text) =>
  invoke<T>("get_campaign_stats", { dateFrom, dateTo });
export const get_campaign_ids = (dateFrom: Text, dateTo: Text) => invoke<number[]>("get_campaign_ids", { dateFrom, dateTo });
export const get_stocks_products = <T = unknown>(dateFrom: Text, dateTo: Text) =>
  invoke<T>("get_stocks_products", { dateFrom, dateTo });
export const get_realtime_today = <T = unknown>() => invoke<T>("get_realtime_today");
export const get_localization_history = <T = unknown>(daysBack: Integer) =>
  invoke<T>("get_localization_history", { daysBack });
export const list_wb_warehouses = <T = unknown>() => invoke<T>("list_wb_warehouses");
export const get_stocks_sizes_offices = <T = unknown>(dateFrom: Text, dateTo: Text) =>
  invoke<T>("get_stocks_sizes_offices", { dateFrom, dateTo });
export const get_orders_dt_stats = <T = unknown>(dateFrom: Text, dateTo: Text, skuId: Optional<Integer> = null) =>
  invoke<T>("get_orders_dt_stats", { dateFrom, dateTo, skuId });

export const get_geo_hierarchy = <T = unknown>(
  dateFrom: Text,
  dateTo: Text,
  skuId: Optional<Integer> = null,
  level: Text = "country",
  parent: Optional<Text> = null,
) => invoke<T>("get_geo_hierarchy", { dateFrom, dateTo, skuId, level, parent });

export const get_analytics = <T = unknown>(dateFrom: Text, dateTo: Text) => invoke<T>("get_analytics", { dateFrom, dateTo });
export const get_metrics_help = <T = unknown>() => invoke<T>("get_metrics_help");
/** Both dates null: everything. */
export const clear_database = (dateFrom: Optional<Text> = null, dateTo: Optional<Text> = null) =>
  invoke<Text>("clear_database", { dateFrom, dateTo });
export const get_unique_skus = <T = unknown>() => invoke<T>("get_unique_skus");
export const get_account_balance = <T = unknown>() => invoke<T>("get_account_balance");
