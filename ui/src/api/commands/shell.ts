// Application shell: status, cancellation, the cabinet wipe, chart events, files, the current
// vault folder and the recovery restore.
import { invoke } from "../client";
import { announceEventsChanged } from "./events_changed";
import type { Bytes, Integer, Optional, Text } from "./types";

export interface AppStatus {
  google_connected: boolean;
  wildberries_connected: boolean;
  last_sync: string | null;
  message: string;
  is_syncing: boolean;
  wb_seller_name: string | null;
  wb_token_last_validated: string | null;
  /** The token categories the cabinet's runs found missing; absent when there are none. */
  wb_missing_categories?: string[];
  /** The dashboards' kept sums being checked or built in the background; absent while none is. */
  metric_sums?: MetricSumsProgress;
}

export interface MetricSumsProgress {
  /** "checking" (days), "building" or "mending" (months), or "failed". */
  state: "checking" | "building" | "mending" | "failed";
  done: number;
  total: number;
  error?: string;
}

export const get_status = () => invoke<AppStatus>("get_status");
export const cancel_sync = () => invoke<null>("cancel_sync");
export const wipe_cabinet_data = <T = unknown>() => invoke<T>("wipe_cabinet_data");

export async function save_chart_event(
  date: Text,
  eventType: Text,
  description: Text,
  status: Text,
  plannedDate: Optional<Text>,
  executedDate: Optional<Text>,
  skuIds: Integer[],
  campaignIds: Integer[],
): Promise<Integer> {
  const id = await invoke<Integer>("save_chart_event", {
    date,
    eventType,
    description,
    status,
    plannedDate,
    executedDate,
    skuIds,
    campaignIds,
  });
  announceEventsChanged();
  return id;
}

export async function update_chart_event(
  id: Integer,
  date: Text,
  eventType: Text,
  description: Text,
  status: Text,
  plannedDate: Optional<Text>,
  executedDate: Optional<Text>,
  skuIds: Integer[],
  campaignIds: Integer[],
): Promise<void> {
  await invoke("update_chart_event", {
    id,
    date,
    eventType,
    description,
    status,
    plannedDate,
    executedDate,
    skuIds,
    campaignIds,
  });
  announceEventsChanged();
}

export const save_template_file = (data: Bytes, filename: Text) => invoke<Text>("save_template_file", { data, filename });
export const open_file_in_system = (path: Text) => invoke<null>("open_file_in_system", { path });
export const first_time_get_current_vault_path = () => invoke<Text>("first_time_get_current_vault_path");
export const recovery_restore_snapshot = (id: Text) => invoke<null>("recovery_restore_snapshot", { id });
