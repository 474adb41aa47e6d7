// The live view's store: the last snapshot of `get_realtime_today`, the feed of changes between
// refreshes and the time of the last good one. It lives as long as the application, so leaving
// and reopening the tab within a minute shows the kept snapshot without a new call.
import { createStore } from "solid-js/store";
import { get_realtime_today } from "../api/commands";
import { changeBetween, withChange, type LiveChange } from "./liveChanges";
import { withDefaults, type LiveSnapshot } from "./liveSnapshot";

export const LIVE_REFRESH_MS = 300_000;
export const LIVE_TICK_MS = 20_000;
export const LIVE_STALE_MS = 60_000;

interface RealtimeState {
  snapshot: LiveSnapshot | null;
  loading: boolean;
  error: string | null;
  changes: LiveChange[];
  /** 0 until the first good refresh. */
  refreshedAt: number;
}

const [state, setState] = createStore<RealtimeState>({ snapshot: null, loading: false, error: null, changes: [], refreshedAt: 0 });
let running = false;
// Counts the forgettings: a refresh asked before one keeps nothing of its answer.
let generation = 0;

export const RealtimeStore = state;

/** One refresh at a time: a call while one runs returns at once. */
export async function refreshRealtime(): Promise<void> {
  if (running) return;
  running = true;
  const asked = generation;
  setState("loading", true);
  try {
    const next = withDefaults(await get_realtime_today<Partial<LiveSnapshot>>());
    if (asked !== generation) return;
    const now = Date.now();
    const previous = state.snapshot;
    if (previous) setState("changes", withChange(state.changes, changeBetween(previous, next, now)));
    setState({ snapshot: next, error: null, refreshedAt: now });
  } catch (error) {
    if (asked === generation) setState("error", String(error));
  } finally {
    if (asked === generation) {
      running = false;
      setState("loading", false);
    }
  }
}

/** Refresh on entry only without a snapshot or with one older than a minute. */
export const realtimeIsStale = (now: number = Date.now()): boolean => state.snapshot === null || now - state.refreshedAt > LIVE_STALE_MS;

/** Forgets everything, also what a refresh under way would bring: after a wipe of the cabinet, and between tests. */
export function resetRealtime(): void {
  generation += 1;
  running = false;
  setState({ snapshot: null, loading: false, error: null, changes: [], refreshedAt: 0 });
}
