// Database core: constants, product attributes, plans, supplies, chart events and notifications.
import { invoke } from "../client";
import { announceEventsChanged } from "./events_changed";
import type { Integer, Optional, Text } from "./types";

export const get_constants = <T = unknown>() => invoke<T>("get_constants");

/** Sends the row's key, value, unit and description. */
export const save_constant = (row: { key: Text; value: number; unit: Text; description: Text }) =>
  invoke<null>("save_constant", { key: row.key, value: row.value, unit: row.unit, description: row.description });

export const delete_constant = (key: Text) => invoke<null>("delete_constant", { key });
export const get_product_attributes = <T = unknown>() => invoke<T>("get_product_attributes");
export const delete_product_attribute = (nmId: Integer, attributeKey: Text, date: Text) =>
  invoke<null>("delete_product_attribute", { nmId, attributeKey, date });
export const bulk_import_product_attributes = (attrsJson: unknown) =>
  invoke<Integer>("bulk_import_product_attributes", { attrsJson });
export const get_supplies = <T = unknown>() => invoke<T>("get_supplies");
export const get_plan_values = <T = unknown>() => invoke<T>("get_plan_values");
/** A page of the plans table under its filter (each part "" for none), after the row `after`. */
export const get_plan_values_page = <T = unknown>(query: {
  search: Text;
  date_from: Text;
  date_to: Text;
  after: { date: Text; product_id: Integer; id: Integer } | null;
  limit: Integer;
}) => invoke<T>("get_plan_values_page", { query });

/** Sends the row's date, product id, plan metric and value. */
export const save_plan_value = (row: { date: Text; product_id: Integer; plan_metric: Text; value: number }) =>
  invoke<null>("save_plan_value", {
    date: row.date,
    productId: row.product_id,
    planMetric: row.plan_metric,
    value: row.value,
  });

export const delete_plan_value = (date: Text, productId: Integer, planMetric: Text) =>
  invoke<null>("delete_plan_value", { date, productId, planMetric });
export const bulk_import_plans = (plansJson: unknown) => invoke<Integer>("bulk_import_plans", { plansJson });
export const clear_all_plans = () => invoke<Integer>("clear_all_plans");
export const clear_all_product_attributes = () => invoke<Integer>("clear_all_product_attributes");
export const get_chart_events = <T = unknown>() => invoke<T>("get_chart_events");

export async function delete_chart_event(id: Integer): Promise<void> {
  await invoke("delete_chart_event", { id });
  announceEventsChanged();
}

export const notifications_list = <T = unknown>(
  unreadOnly: boolean,
  limit: Optional<Integer> = null,
  offset: Optional<Integer> = null,
) => invoke<T>("notifications_list", { unreadOnly, limit, offset });
export const notifications_unread_count = () => invoke<Integer>("notifications_unread_count");
export const notifications_mark_read = <T = unknown>(ids: Integer[]) => invoke<T>("notifications_mark_read", { ids });
export const notifications_dismiss = <T = unknown>(ids: Integer[]) => invoke<T>("notifications_dismiss", { ids });
