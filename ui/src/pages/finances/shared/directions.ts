// The direction vocabulary of ledger operations and how amounts of each direction are signed.
import { exactAmount } from "./money";
import { minusBefore } from "../../../shared/format";

export const OPERATION_LABELS: Record<string, string> = { income: "Поступление", expense: "Списание", transfer: "Перевод" };
export const FLOW_TYPE_LABELS: Record<string, string> = { income: "Доход", expense: "Расход", transfer: "Перевод", tax: "Налог" };
export const DIRECTION_BADGES: Record<string, string> = { income: "↓ Поступление", expense: "↑ Списание", transfer: "⇄ Перевод" };

/** "+" before income, U+2212 before expense, nothing before a transfer or an amount that shows as
 * zero; two decimals. */
export function signedAmount(direction: string, amount: number): string {
  const shown = exactAmount(Math.abs(amount));
  if (direction === "expense") return minusBefore(shown);
  return direction === "income" && /[1-9]/.test(shown) ? `+${shown}` : shown;
}
