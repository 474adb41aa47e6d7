// The direction vocabulary of ledger operations and how amounts of each direction are signed.
import { exactAmount, MINUS } from "./money";

export const OPERATION_LABELS: Record<string, string> = { income: "Поступление", expense: "Списание", transfer: "Перевод" };
export const FLOW_TYPE_LABELS: Record<string, string> = { income: "Доход", expense: "Расход", transfer: "Перевод", tax: "Налог" };
export const DIRECTION_BADGES: Record<string, string> = { income: "↓ Поступление", expense: "↑ Списание", transfer: "⇄ Перевод" };

/** "+" before income, U+2212 before expense, nothing before a transfer; two decimals. */
export function signedAmount(direction: string, amount: number): string {
  const sign = direction === "income" ? "+" : direction === "expense" ? MINUS : "";
  return sign + exactAmount(Math.abs(amount));
}
