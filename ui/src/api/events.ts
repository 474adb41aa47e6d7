// One subscription function per native event the interface hears. Each resolves to the
// unsubscribe operation, which pages call when they unmount.
import { listen, type Unsubscribe } from "./client";

/** The payload of the four critical-alert events. */
export interface CriticalAlertsCreated {
  count: number;
  source: string;
}

/** The payload of `pnl_recompute`: a request, or the end of the last run once nothing waits. */
export interface PnlRecomputeNotice {
  state: "running" | "done" | "failed";
  date_from: string | null;
  date_to: string | null;
  error: string | null;
}

/** The payload of `balance_wait`: a balance load waits this many seconds for the marketplace's limit. */
export interface BalanceWaitNotice {
  seconds: number;
}

type Handler<T> = (payload: T) => void;

export const onAppLog = (handler: Handler<string>): Promise<Unsubscribe> => listen("app_log", handler);

/** The payload (true) is not handed on. */
export const onTokenChanged = (handler: () => void): Promise<Unsubscribe> => listen("token_changed", () => handler());
/** The cabinet's data were wiped (the settings' «Подключить новый кабинет»): its figures are gone. */
export const onCabinetWiped = (handler: () => void): Promise<Unsubscribe> => listen("cabinet_wiped", () => handler());

export const onComplianceCriticalAlertsCreated = (handler: Handler<CriticalAlertsCreated>) =>
  listen("compliance_critical_alerts_created", handler);
export const onReputationCriticalAlertsCreated = (handler: Handler<CriticalAlertsCreated>) =>
  listen("reputation_critical_alerts_created", handler);
export const onLocalizationCriticalAlertsCreated = (handler: Handler<CriticalAlertsCreated>) =>
  listen("localization_critical_alerts_created", handler);
export const onCashGapCriticalAlertsCreated = (handler: Handler<CriticalAlertsCreated>) =>
  listen("cash_gap_critical_alerts_created", handler);

export const onMaterializeProgress = <T = unknown>(handler: Handler<T>) => listen("materialize_progress", handler);
export const onClearDatabaseProgress = <T = unknown>(handler: Handler<T>) => listen("clear_database_progress", handler);
export const onIntegrityCheckProgress = (handler: Handler<{ stage: string }>) => listen("integrity_check_progress", handler);
export const onWbSpeedRefreshProgress = <T = unknown>(handler: Handler<T>) => listen("wb_speed_refresh_progress", handler);
export const onWbSpeedRefreshCompleted = <T = unknown>(handler: Handler<T>) =>
  listen("wb_speed_refresh_completed", handler);
export const onWbSpeedRefreshFailed = (handler: Handler<{ error: string }>) => listen("wb_speed_refresh_failed", handler);
export const onBalanceWait = (handler: Handler<BalanceWaitNotice>) => listen("balance_wait", handler);
export const onPnlRecompute = (handler: Handler<PnlRecomputeNotice>) => listen("pnl_recompute", handler);

/** The in-page event that the chart-event wrappers dispatch after a successful change. */
export const EVENTS_CHANGED = "events-changed";
