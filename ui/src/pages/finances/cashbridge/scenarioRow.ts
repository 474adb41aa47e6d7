// The workspace's editable inputs: loaded from a forecast and its scenario row, and turned back
// into the scenario row that a save sends.
import type { CashBridgeScenarioRow, ForecastResult, PayoutRow } from "./types";
import { weekOfDate, weekStart } from "./weeks";

export interface WeekAmount {
  key: number;
  week_index: number;
  amount_kopecks: number;
}

export interface PlannedOutflow extends WeekAmount {
  label: string;
  is_shock: boolean;
}

export interface ScenarioInputs {
  openingMode: "manual" | "dds";
  openingBalance: number;
  buffer: number;
  reserve: number;
  salesAssumption: number;
  horizon: string;
  startWeek: string;
  payouts: PayoutRow[];
  outflows: PlannedOutflow[];
  personalGoal: number;
  loanDebt: number;
  loanRateBps: number;
  loanPayment: number;
  extraPayments: WeekAmount[];
  withdrawals: WeekAmount[];
  feeBps: number;
  selectedWeek: number;
}

export const DEFAULT_FEE_BPS = 250;
export const MAX_HORIZON = 26;

let nextKey = 1;
/** A local key for an input row, so that lists keep their rows apart while edited. */
export const newKey = () => nextKey++;

function parseJson(text: string | null | undefined): unknown {
  if (!text) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

const num = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);
const list = (value: unknown): Record<string, unknown>[] =>
  Array.isArray(value) ? value.filter((item) => item && typeof item === "object") : [];

const weekAmounts = (value: unknown): WeekAmount[] =>
  list(value).map((item) => ({ key: newKey(), week_index: num(item.week_index), amount_kopecks: num(item.amount_kopecks) }));

/** The scenario row the result was computed from, or undefined for the unsaved base scenario. */
export const rowOf = (result: ForecastResult, rows: CashBridgeScenarioRow[]) =>
  result.scenario_id ? rows.find((row) => row.id === result.scenario_id) : undefined;

export function loadInputs(result: ForecastResult, row: CashBridgeScenarioRow | undefined): ScenarioInputs {
  const anchor = result.anchor_date.slice(0, 10);
  const manual = row ? row.opening_balance_override_kopecks != null : result.data_freshness.dds_empty;
  const loan = parseJson(row?.loan_json);
  const loanFields = loan && typeof loan === "object" ? (loan as Record<string, unknown>) : {};
  return {
    openingMode: manual ? "manual" : "dds",
    openingBalance: result.opening_balance_kopecks,
    buffer: result.buffer_kopecks,
    reserve: result.reserve_kopecks,
    salesAssumption: row?.sales_assumption_kopecks_per_week ?? 0,
    horizon: String(result.horizon_weeks),
    startWeek: anchor,
    payouts: result.wb_payouts.map((payout) => ({ ...payout })),
    outflows: list(parseJson(row?.planned_outflows_json)).map((item) => ({
      key: newKey(),
      label: String(item.label ?? ""),
      amount_kopecks: num(item.amount_kopecks),
      week_index: typeof item.due_date === "string" ? weekOfDate(anchor, item.due_date, result.horizon_weeks) : 1,
      is_shock: item.is_shock === true,
    })),
    personalGoal: result.personal_goal_kopecks,
    loanDebt: num(loanFields.debt_start_kopecks),
    loanRateBps: num(loanFields.weekly_rate_bps),
    loanPayment: num(loanFields.regular_payment_kopecks),
    extraPayments: weekAmounts(loanFields.extra_payments),
    withdrawals: weekAmounts(parseJson(row?.accelerated_withdrawals_json)),
    feeBps: row?.accelerated_fee_bps && row.accelerated_fee_bps > 0 ? row.accelerated_fee_bps : DEFAULT_FEE_BPS,
    selectedWeek: result.first_below_buffer_week ?? result.min_closing_week ?? Math.max(result.weeks.length, 1),
  };
}

/** A typed horizon: a whole number clamped to 1 … 26; empty, unreadable or 0 is 8. */
export function typedHorizon(text: string): number {
  const value = Number.parseInt(text, 10);
  if (!Number.isFinite(value) || value === 0) return 8;
  return Math.min(Math.max(value, 1), MAX_HORIZON);
}

const nonZero = (rows: WeekAmount[]) =>
  rows.filter((row) => row.amount_kopecks !== 0).map((row) => ({ week_index: row.week_index, amount_kopecks: row.amount_kopecks }));

export function buildScenarioRow(
  result: ForecastResult,
  row: CashBridgeScenarioRow | undefined,
  inputs: ScenarioInputs,
  override: { id?: number; name?: string } = {},
): Record<string, unknown> {
  const typed = Number.parseInt(inputs.horizon, 10);
  const horizon = Number.isFinite(typed) ? typedHorizon(inputs.horizon) : result.horizon_weeks;
  const anchor = inputs.startWeek || result.anchor_date;
  const withdrawals = nonZero(inputs.withdrawals);
  return {
    id: override.id ?? result.scenario_id,
    seller_id: row?.seller_id ?? 0,
    name: override.name ?? result.scenario_name,
    horizon_weeks: horizon,
    anchor_date: anchor,
    opening_balance_override_kopecks: inputs.openingMode === "manual" ? inputs.openingBalance : null,
    included_account_ids_json: row?.included_account_ids_json ?? null,
    recurring_overrides_json: row?.recurring_overrides_json ?? null,
    last_rolled_at: row?.last_rolled_at ?? null,
    created_at: row?.created_at ?? "",
    updated_at: "",
    buffer_kopecks: inputs.buffer,
    reserve_kopecks: inputs.reserve,
    sales_assumption_kopecks_per_week: inputs.salesAssumption,
    personal_goal_kopecks: inputs.personalGoal,
    // A row of source "assumption" stands for the typed sales assumption, so it takes the amount
    // typed now; rows typed by hand or filled from the ledger or the balance keep theirs.
    wb_payouts_json: JSON.stringify(
      inputs.payouts.map((p) => ({
        week_index: p.week_index,
        amount_kopecks: p.source === "assumption" ? inputs.salesAssumption : p.amount_kopecks,
        source: p.source,
      })),
    ),
    planned_outflows_json: JSON.stringify(
      inputs.outflows.map((o) => ({
        label: o.label,
        amount_kopecks: o.amount_kopecks,
        due_date: weekStart(anchor, o.week_index),
        category: null,
        is_shock: o.is_shock,
      })),
    ),
    loan_json:
      inputs.loanDebt > 0
        ? JSON.stringify({
            debt_start_kopecks: inputs.loanDebt,
            weekly_rate_bps: inputs.loanRateBps,
            regular_payment_kopecks: inputs.loanPayment,
            extra_payments: nonZero(inputs.extraPayments),
          })
        : null,
    accelerated_withdrawals_json: withdrawals.length > 0 ? JSON.stringify(withdrawals) : null,
    accelerated_fee_bps: inputs.feeBps > 0 ? inputs.feeBps : DEFAULT_FEE_BPS,
  };
}
