// Data synchronisation.
import { invoke } from "../client";
import type { Integer, Optional, Row, Text } from "./types";

export const connect_wildberries = <T = unknown>(token: Text) => invoke<T>("connect_wildberries", { token });
export const refresh_skus = () => invoke<Integer>("refresh_skus");
export const sync_data_range = (dateFrom: Text, dateTo: Text, options: Optional<Row> = null) =>
  invoke<Text>("sync_data_range", { dateFrom, dateTo, options });
export const get_sync_gaps = <T = unknown>() => invoke<T>("get_sync_gaps");
export const sync_supplies = (daysBack: Optional<Integer> = null) => invoke<Integer>("sync_supplies", { daysBack });
export const sync_supply_details = <T = unknown>(wbSupplyId: Integer) => invoke<T>("sync_supply_details", { wbSupplyId });
export const sync_office_stocks = <T = unknown>() => invoke<T>("sync_office_stocks");
