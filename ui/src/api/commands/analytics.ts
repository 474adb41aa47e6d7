// Analytics store, dashboard and realtime.
import { invoke } from "../client";
import type { Integer, Optional, Text } from "./types";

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
