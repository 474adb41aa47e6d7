// Public card data and warehouse speed.
import { invoke } from "../client";
import type { Integer, Optional, Text } from "./types";

export const start_warehouse_speed_refresh = <T = unknown>() => invoke<T>("start_warehouse_speed_refresh");
export const cancel_warehouse_speed_refresh = () => invoke<null>("cancel_warehouse_speed_refresh");
/** No refresh id: the latest refresh. */
export const get_warehouse_speed_report_v2 = <T = unknown>(refreshId: Optional<Integer> = null) =>
  invoke<T | null>("get_warehouse_speed_report_v2", { refreshId });
export const get_region_demand = <T = unknown>(periodDays: Optional<Integer> = null) =>
  invoke<T>("get_region_demand", { periodDays });
export const get_office_stocks_total = <T = unknown>() => invoke<T>("get_office_stocks_total");
export const get_region_stock_health = <T = unknown>(periodDays: Optional<Integer> = null) =>
  invoke<T>("get_region_stock_health", { periodDays });
export const get_stock_per_sku_in_fo = <T = unknown>(fo: Text) => invoke<T>("get_stock_per_sku_in_fo", { fo });
export const get_demand_per_sku_in_fo = <T = unknown>(fo: Text, periodDays: Optional<Integer> = null) =>
  invoke<T>("get_demand_per_sku_in_fo", { fo, periodDays });
