// The seller's marketplace balance shown in the top bar.
import { createSignal } from "solid-js";
import { get_account_balance } from "../api/commands";

export interface AccountBalance {
  currency: string;
  current: number;
  for_withdraw: number;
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

export function createBalance() {
  const [balance, setBalance] = createSignal<AccountBalance | null>(null);
  const [error, setError] = createSignal<string | null>(null);
  // Loads may overlap (a token change during a load); the answer that arrives last wins and
  // the button stays disabled until none is running.
  const [running, setRunning] = createSignal(0);

  const load = async () => {
    setRunning((count) => count + 1);
    setError(null);
    try {
      const record = await get_account_balance<AccountBalance>();
      setBalance(record);
      console.log("Balance response:", JSON.stringify(record));
    } catch (failure) {
      // A failed reload keeps the figures shown before.
      setError(String(failure));
      console.error("Balance error:", failure);
    } finally {
      setRunning((count) => count - 1);
    }
  };

  /** After a token change the old cabinet's figures must not stay on screen. */
  const reloadAfresh = () => {
    setBalance(null);
    return load();
  };

  return { balance, error, loading: () => running() > 0, load, reloadAfresh };
}
