// The seller's marketplace balance shown in the top bar.
import { createSignal, onCleanup } from "solid-js";
import type { Unsubscribe } from "../api/client";
import { get_account_balance } from "../api/commands";
import { onBalanceWait } from "../api/events";

export interface AccountBalance {
  currency: string;
  /** Null when the marketplace's answer gave no balance: not known, which is not 0 ₽. */
  current: number | null;
  /** The same for what can be withdrawn. */
  for_withdraw: number | null;
  /** Set when the native side answered from memory within the marketplace's one-a-minute limit. */
  fetched_at?: string;
}

/** The tooltip of a remembered balance: the local time it was fetched at. */
export function fetchedAtTitle(balance: AccountBalance): string {
  if (!balance.fetched_at) return "";
  const at = new Date(balance.fetched_at);
  if (Number.isNaN(at.getTime())) return "";
  return `Баланс на ${at.toLocaleTimeString("ru-RU")}: маркетплейс отвечает не чаще раза в минуту`;
}

/** The hint while a load waits for the marketplace's one-a-minute limit. */
export function waitHintText(seconds: number): string {
  return `Баланс обновится через ${seconds} с`;
}

/** Counts down the seconds a load waits for the limit's room, as the native side announced them. */
function createWaitCountdown() {
  const [seconds, setSeconds] = createSignal<number | null>(null);
  let timer: ReturnType<typeof setInterval> | undefined;
  const stop = () => {
    clearInterval(timer);
    timer = undefined;
    setSeconds(null);
  };
  const start = (announced: number) => {
    stop();
    setSeconds(announced);
    timer = setInterval(() => setSeconds((left) => (left !== null && left > 1 ? left - 1 : left)), 1000);
  };
  onCleanup(stop);
  return { seconds, start, stop };
}

export function createBalance() {
  const [balance, setBalance] = createSignal<AccountBalance | null>(null);
  const [error, setError] = createSignal<string | null>(null);
  // Loads may overlap (a token change during a load); the answer that arrives last wins and
  // the button stays disabled until none is running.
  const [running, setRunning] = createSignal(0);
  const countdown = createWaitCountdown();

  let unsubscribe: Unsubscribe | undefined;
  let disposed = false;
  onBalanceWait((notice) => {
    if (running() > 0) countdown.start(notice.seconds);
  })
    .then((stop) => (disposed ? stop() : (unsubscribe = stop)))
    .catch((failure) => console.error("Failed to subscribe to balance_wait:", failure));
  onCleanup(() => {
    disposed = true;
    unsubscribe?.();
  });

  // Counts the clearings: an answer to a load asked before the last one belongs to the cabinet
  // that was, and is dropped.
  let cabinet = 0;

  const load = async () => {
    const asked = cabinet;
    setRunning((count) => count + 1);
    setError(null);
    try {
      const record = await get_account_balance<AccountBalance>();
      if (asked === cabinet) setBalance(record);
      console.log("Balance response:", JSON.stringify(record));
    } catch (failure) {
      // A failed reload keeps the figures shown before.
      if (asked === cabinet) setError(String(failure));
      console.error("Balance error:", failure);
    } finally {
      setRunning((count) => count - 1);
      if (running() === 0) countdown.stop();
    }
  };

  /** After a wipe of the cabinet: nothing is shown until the next load. */
  const clear = () => {
    cabinet += 1;
    setBalance(null);
    setError(null);
  };

  /** After a token change the old cabinet's figures must not stay on screen. */
  const reloadAfresh = () => {
    clear();
    return load();
  };

  const waitHint = () => {
    const seconds = countdown.seconds();
    return seconds === null ? null : waitHintText(seconds);
  };

  return { balance, error, loading: () => running() > 0, waitHint, load, reloadAfresh, clear };
}
