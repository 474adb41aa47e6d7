// Cash bridge.
import { invoke } from "../client";
import type { Integer, Optional, Row } from "./types";

export const compute_cash_bridge = <T = unknown>(scenarioId: Optional<Integer> = null, stressPct: Optional<number> = null) =>
  invoke<T>("compute_cash_bridge", { scenarioId, stressPct });
export const suggest_wb_payouts = <T = unknown>(
  currentRub: number,
  forWithdrawRub: number,
  scenarioId: Optional<Integer> = null,
) => invoke<T>("suggest_wb_payouts", { currentRub, forWithdrawRub, scenarioId });
export const suggest_wb_payouts_from_dds = <T = unknown>(scenarioId: Optional<Integer> = null) =>
  invoke<T>("suggest_wb_payouts_from_dds", { scenarioId });
export const detect_recurring_now = <T = unknown>() => invoke<T>("detect_recurring_now");
export const cash_bridge_suggest_reserve = <T = unknown>() => invoke<T>("cash_bridge_suggest_reserve");
export const cash_bridge_list_scenarios = <T = unknown>() => invoke<T>("cash_bridge_list_scenarios");
export const cash_bridge_save_scenario = (scenario: Row) => invoke<Integer>("cash_bridge_save_scenario", { scenario });
export const cash_bridge_delete_scenario = (id: Integer) => invoke<null>("cash_bridge_delete_scenario", { id });
export const cash_bridge_roll_forward = <T = unknown>(scenarioId: Integer) =>
  invoke<T>("cash_bridge_roll_forward", { scenarioId });
export const cash_bridge_list_recurring = <T = unknown>() => invoke<T>("cash_bridge_list_recurring");
export const cash_bridge_save_recurring = <T = unknown>(recurring: Row) =>
  invoke<T>("cash_bridge_save_recurring", { recurring });
export const cash_bridge_delete_recurring = (id: Integer) => invoke<null>("cash_bridge_delete_recurring", { id });
export const cash_bridge_check_alerts = <T = unknown>() => invoke<T>("cash_bridge_check_alerts");
