// The accounts tab's computations: card icons and each breakdown bucket's net flow.
import type { AccountType } from "../shared/types";

export interface BreakdownRow {
  bucket: string;
  income: number;
  expense: number;
  transfer_in: number;
  transfer_out: number;
  ending_balance: number;
}

export interface AccountOverview {
  account_id: number;
  name: string;
  acc_type: AccountType;
  is_active: boolean;
  account_num: string | null;
  bank_bic: string | null;
  balance: number;
  income_period: number;
  expense_period: number;
  transfer_in_period: number;
  transfer_out_period: number;
  sparkline: number[];
  monthly_breakdown: BreakdownRow[];
}

export interface DdsAccountsOverview {
  accounts: AccountOverview[];
  total_balance_operating: number;
  total_balance_funds: number;
  total_balance: number;
}

export function accountIcon(type: string, name: string): string {
  if (type === "cash") return "💵";
  if (type === "fund") return "🏦";
  return name.toLowerCase().includes("личн") ? "💳" : "🏦";
}

export const netFlow = (row: BreakdownRow): number => row.income - row.expense + row.transfer_in - row.transfer_out;

/** The colour of a net flow: success above 0.01, error below −0.01, else secondary. */
export const netTone = (value: number): "good" | "bad" | "secondary" => (value > 0.01 ? "good" : value < -0.01 ? "bad" : "secondary");

export const sparkColor = (points: number[]): string => (points.reduce((sum, point) => sum + point, 0) >= 0 ? "#059669" : "#DC2626");
