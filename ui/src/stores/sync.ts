// The interface's one view of the native synchronisations: the polled status, the log, the run
// the synchronisation page started and how the last run ended. Any page may read it or append
// to the log; the layout starts its status poller.
import { createStore, reconcile } from "solid-js/store";
import { get_status, type AppStatus } from "../api/commands";
import { onAppLog } from "../api/events";

export const MAX_SYNC_LOG_LINES = 500;
export const STATUS_POLL_MS = 1000;
export const FADE_OUT_MS = 3000;
/** The native range synchronisation writes "📅 Загрузка дня {day} / {days}: {date}". */
export const DAY_PROGRESS_PATTERN = /Загрузка дня\s+(\d+)\s*\/\s*(\d+)/;

// The end of a run is classified 100 ms after the poller saw it, so the page's own reaction to
// the final status comes first.
const END_RANGE_DELAY_MS = 100;
const TIMED_LINE = /^\d{2}:\d{2}:\d{2} /;

export type SyncStatus = "idle" | "syncing" | "success" | "partial" | "error" | "cancelled";

export interface SyncRange {
  dateFrom: string;
  dateTo: string;
  estimatedSeconds: number;
  startedAt: number;
}

export interface SyncProgress {
  current: number;
  total: number;
}

export interface SyncState {
  status: AppStatus | null;
  syncLogs: string[];
  syncStatus: SyncStatus;
  syncMessage: string;
  activeSyncRange: SyncRange | null;
  lastSyncCompletedAt: number | null;
  syncRealProgress: SyncProgress | null;
  nowTick: number;
  fadeOutAt: number | null;
}

const TIME_OF_DAY: Intl.DateTimeFormatOptions = { hour: "2-digit", minute: "2-digit", second: "2-digit", hour12: false };

export interface SyncEnd {
  status: SyncStatus;
  message: string;
}

const CANCELLED_END: SyncEnd = { status: "cancelled", message: "Отменена" };
const SUCCESS_END: SyncEnd = { status: "success", message: "Завершена" };
/** A run that went its whole way without getting every data set it asked for. */
const PARTIAL_END: SyncEnd = { status: "partial", message: "⚠️ Частично" };

/** How the final status message of a run says it ended. */
export function classifySyncEnd(message: string | null | undefined): SyncEnd {
  const text = message ?? "";
  if (text.includes("завершена частично")) return PARTIAL_END;
  if (text.includes("отменена") || text.startsWith("⚠️")) return CANCELLED_END;
  if (text.startsWith("❌")) return { status: "error", message: text };
  return SUCCESS_END;
}

/** The token categories the cabinet's runs found missing, while it is connected. */
export function missingTokenCategories(status: AppStatus | null): string[] {
  return status?.wildberries_connected ? (status.wb_missing_categories ?? []) : [];
}

/** The day counter of a log line, when it has one that reads as whole numbers of a known total. */
export function dayProgress(line: string): SyncProgress | null {
  const match = DAY_PROGRESS_PATTERN.exec(line);
  if (!match) return null;
  const current = Number(match[1]);
  const total = Number(match[2]);
  return Number.isInteger(current) && Number.isInteger(total) && total > 0 ? { current, total } : null;
}

/** Seconds a range synchronisation is expected to take: a minute per week, half a minute per day, a minute more. */
export function estimateSyncSeconds(dateFrom: string, dateTo: string): number {
  const from = new Date(`${dateFrom}T00:00:00`).getTime();
  const to = new Date(`${dateTo}T00:00:00`).getTime();
  const days = Math.max(1, Math.round((to - from) / 86_400_000) + 1);
  return Math.ceil(days / 7) * 60 + days * 30 + 60;
}

export function createSyncStore() {
  const [state, setState] = createStore<SyncState>({
    status: null,
    syncLogs: [],
    syncStatus: "idle",
    syncMessage: "",
    activeSyncRange: null,
    lastSyncCompletedAt: null,
    syncRealProgress: null,
    nowTick: Date.now(),
    fadeOutAt: null,
  });
  let pollerRunning = false;
  // Set when a page's run was ended by its own answer, so that the poller, seeing `is_syncing` fall
  // a tick later, does not report that end a second time; the next start clears it.
  let endedByAnswer = false;

  const appendSyncLog = (line: string) => {
    const stamped = TIMED_LINE.test(line) ? line : `${new Date().toLocaleTimeString("ru-RU", TIME_OF_DAY)} ${line}`;
    setState("syncLogs", (lines) => [...lines, stamped].slice(-MAX_SYNC_LOG_LINES));
  };
  const clearSyncLog = () => setState("syncLogs", []);
  const setSyncStatus = (syncStatus: SyncStatus, syncMessage = "") => {
    if (syncStatus === "syncing") endedByAnswer = false;
    setState({ syncStatus, syncMessage });
  };
  const beginSyncRange = (dateFrom: string, dateTo: string, estimatedSeconds: number) =>
    setState({
      activeSyncRange: { dateFrom, dateTo, estimatedSeconds, startedAt: Date.now() },
      syncRealProgress: null,
      fadeOutAt: null,
    });
  const endSyncRange = () => setState({ fadeOutAt: Date.now() + FADE_OUT_MS, activeSyncRange: null });
  const markSyncCompleted = () => setState("lastSyncCompletedAt", Date.now());
  // Replaced, not merged: a key the native status leaves out (the missing categories) is gone.
  const setAppStatus = (status: AppStatus) => setState("status", reconcile(status));
  const reportSyncEnd = (end: SyncEnd) => {
    markSyncCompleted();
    setSyncStatus(end.status, end.message);
  };

  /**
   * A run the page started has answered: its outcome shows at once and its range ends. A run
   * shorter than one poll would otherwise stay "syncing", since the poller never saw `is_syncing`
   * true. An outcome the poller already reported stays as it is.
   */
  const finishSyncRun = (cancelled: boolean, partial = false) => {
    if (state.syncStatus === "syncing") {
      reportSyncEnd(cancelled ? CANCELLED_END : partial ? PARTIAL_END : SUCCESS_END);
      endedByAnswer = true;
    }
    if (state.activeSyncRange !== null) endSyncRange();
  };

  /**
   * The cabinet was wiped: its last run (the outcome, the log, the range) and what the status said of
   * it (the last sync, the seller) are no longer shown; the next poll brings the rest.
   */
  const forgetCabinetRun = () => {
    setState({
      syncLogs: [],
      syncStatus: "idle",
      syncMessage: "",
      activeSyncRange: null,
      lastSyncCompletedAt: null,
      syncRealProgress: null,
      fadeOutAt: null,
    });
    if (state.status) {
      setState("status", { last_sync: null, wb_seller_name: null, wb_token_last_validated: null });
    }
  };

  const onLogLine = (line: string) => {
    appendSyncLog(line);
    const progress = dayProgress(line);
    if (progress) setState("syncRealProgress", progress);
  };

  /**
   * Asks `get_status` at once, then every second, and follows `app_log`; a second poller is not
   * started. The first answer is asked at start since the layout draws nothing before it.
   */
  const startStatusPoller = async (): Promise<() => void> => {
    if (pollerRunning) return () => {};
    pollerRunning = true;
    let stopped = false;
    let wasSyncing: boolean | undefined;
    let endTimer: ReturnType<typeof setTimeout> | undefined;

    const tick = async () => {
      const now = Date.now();
      setState("nowTick", now);
      if (state.fadeOutAt !== null && now >= state.fadeOutAt) setState("fadeOutAt", null);
      let status: AppStatus;
      try {
        status = await get_status();
      } catch {
        return;
      }
      if (stopped) return;
      const previous = wasSyncing;
      wasSyncing = status.is_syncing;
      setAppStatus(status);
      if (previous === true && !status.is_syncing && !endedByAnswer) {
        reportSyncEnd(classifySyncEnd(status.message));
        // Only the range that was going: the catch-up may have begun its next one meanwhile.
        const endedRange = state.activeSyncRange;
        endTimer = setTimeout(() => state.activeSyncRange === endedRange && endSyncRange(), END_RANGE_DELAY_MS);
      } else if (previous === false && status.is_syncing && state.syncStatus !== "syncing") {
        setSyncStatus("syncing", "Синхронизация...");
      }
    };

    void tick();
    const timer = setInterval(() => void tick(), STATUS_POLL_MS);
    let unsubscribe: (() => void) | undefined;
    try {
      unsubscribe = await onAppLog(onLogLine);
    } catch (error) {
      console.error("Failed to subscribe to app_log:", error);
    }
    return () => {
      if (stopped) return;
      stopped = true;
      clearInterval(timer);
      clearTimeout(endTimer);
      unsubscribe?.();
      pollerRunning = false;
    };
  };

  return {
    state,
    appendSyncLog,
    clearSyncLog,
    setSyncStatus,
    beginSyncRange,
    endSyncRange,
    markSyncCompleted,
    finishSyncRun,
    forgetCabinetRun,
    setAppStatus,
    startStatusPoller,
  };
}

const store = createSyncStore();

/** The store every page reads. */
export const SyncStore: SyncState = store.state;
export const {
  appendSyncLog,
  clearSyncLog,
  setSyncStatus,
  beginSyncRange,
  endSyncRange,
  markSyncCompleted,
  finishSyncRun,
  forgetCabinetRun,
  setAppStatus,
  startStatusPoller,
} = store;
