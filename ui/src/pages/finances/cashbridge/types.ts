// The cash bridge's answers as the native commands give them; money is integer kopecks.

export type Band = "red" | "yellow" | "green";
export type PayoutSource = "accrued" | "assumption" | "manual";
export type ExpenseClass = "fixed" | "floating_mandatory" | "discretionary";
export type Cadence = "weekly" | "monthly_on_day" | "monthly_spread";

export interface ForecastLine {
  label: string;
  amount_kopecks: number;
  expense_class: string | null;
  is_shock: boolean;
}

export interface ForecastWeek {
  week_index: number;
  week_label: string;
  opening_kopecks: number;
  closing_kopecks: number;
  band: Band;
  surplus_over_cushion_kopecks: number;
  surplus_over_goal_kopecks: number;
  by_line: ForecastLine[];
}

export interface PayoutRow {
  week_index: number;
  amount_kopecks: number;
  source: PayoutSource;
}

export interface LoanForecast {
  weeks: { week_index: number; opening_debt: number; closing_debt: number }[];
  payoff_week: number | null;
  total_interest: number;
}

export interface ForecastResult {
  scenario_id: number;
  scenario_name: string;
  anchor_date: string;
  horizon_weeks: number;
  opening_balance_kopecks: number;
  buffer_kopecks: number;
  reserve_kopecks: number;
  cushion_kopecks: number;
  personal_goal_kopecks: number;
  goal_kopecks: number;
  weeks: ForecastWeek[];
  first_below_buffer_week: number | null;
  first_below_cushion_week: number | null;
  peak_weeks: number[];
  min_closing_kopecks: number;
  min_closing_week: number | null;
  goal_reached_week: number | null;
  wb_payouts: PayoutRow[];
  data_freshness: { dds_empty: boolean; last_bank_import: string | null; last_wb_sync: string | null };
  warnings: string[];
  loan: LoanForecast | null;
}

export interface CashBridgeScenarioRow {
  id: number;
  seller_id: number;
  name: string;
  anchor_date?: string;
  horizon_weeks?: number;
  opening_balance_override_kopecks: number | null;
  included_account_ids_json: string | null;
  sales_assumption_kopecks_per_week: number | null;
  planned_outflows_json: string | null;
  recurring_overrides_json: string | null;
  last_rolled_at: string | null;
  loan_json: string | null;
  accelerated_withdrawals_json: string | null;
  accelerated_fee_bps: number | null;
  created_at: string;
}

export type CashBridgeRecurringRow = {
  id: number;
  seller_id: number;
  label: string;
  counterparty: string | null;
  category: string | null;
  amount_kopecks: number;
  cadence: Cadence;
  day_of_month: number | null;
  weeks_per_month: number | null;
  expense_class: ExpenseClass | string | null;
  source: "manual" | "detected";
  confidence: number | null;
  active: boolean;
  created_at: string;
};

export interface RecurringCandidate {
  label: string;
  counterparty: string | null;
  category: string | null;
  amount_kopecks: number;
  cadence: { kind: Cadence; day_of_month?: number | null; weeks_per_month?: number | null };
  expense_class: ExpenseClass;
  confidence: number;
}
