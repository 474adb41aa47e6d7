// Logistics and supply planning.
import { invoke } from "../client";
import type { Integer, Optional, Row, Text } from "./types";

export const compute_localization_index_now = <T = unknown>() => invoke<T>("compute_localization_index_now");
export const save_localization_snapshot = <T = unknown>() => invoke<T>("save_localization_snapshot");
export const simulate_localization = <T = unknown>(simulations: Row[]) =>
  invoke<T>("simulate_localization", { simulations });
export const get_route_breakdown = <T = unknown>(warehouseFo: Text, destinationFo: Text, periodDays: Integer) =>
  invoke<T>("get_route_breakdown", { warehouseFo, destinationFo, periodDays });
export const get_money_overview = <T = unknown>(periodDays: Integer) => invoke<T>("get_money_overview", { periodDays });
export const get_heatmap_rub = <T = unknown>(periodDays: Integer) => invoke<T>("get_heatmap_rub", { periodDays });
export const get_supply_plan_page = <T = unknown>(windowDays: Integer, filter: Text, offset: Integer, limit: Integer) =>
  invoke<T>("get_supply_plan_page", { windowDays, filter, offset, limit });
/** `withCells` false leaves out the cells, which `get_stock_cells` reads for one product or warehouse. */
export const get_warehouse_stock_distribution = <T = unknown>(withCells: Optional<boolean> = null) =>
  invoke<T>("get_warehouse_stock_distribution", { withCells });
export const get_warehouse_distribution_live = <T = unknown>(withCells: Optional<boolean> = null) =>
  invoke<T>("get_warehouse_distribution_live", { withCells });
/** The stock snapshot's cells of one product or of one warehouse. */
export const get_stock_cells = <T = unknown>(nmId: Optional<Integer>, officeName: Optional<Text>) =>
  invoke<T>("get_stock_cells", { nmId, officeName });
export const evaluate_stockouts_now = <T = unknown>() => invoke<T>("evaluate_stockouts_now");
