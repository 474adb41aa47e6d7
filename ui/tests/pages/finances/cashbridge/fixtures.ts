// Small cash bridge answers; tests change only the fields they look at.
import type { ForecastResult, ForecastWeek } from "../../../../src/pages/finances/cashbridge/types";

export function week(index: number, fields: Partial<ForecastWeek> = {}): ForecastWeek {
  return {
    week_index: index,
    week_label: `0${index}.03`,
    opening_kopecks: 100_000_00,
    closing_kopecks: 100_000_00,
    band: "green",
    surplus_over_cushion_kopecks: 0,
    surplus_over_goal_kopecks: 0,
    by_line: [],
    ...fields,
  };
}

export function forecast(fields: Partial<ForecastResult> = {}): ForecastResult {
  return {
    scenario_id: 0,
    scenario_name: "Базовый",
    anchor_date: "2025-03-03",
    horizon_weeks: 3,
    opening_balance_kopecks: 100_000_00,
    buffer_kopecks: 20_000_00,
    reserve_kopecks: 30_000_00,
    cushion_kopecks: 50_000_00,
    personal_goal_kopecks: 0,
    goal_kopecks: 50_000_00,
    weeks: [week(1), week(2), week(3)],
    first_below_buffer_week: null,
    first_below_cushion_week: null,
    peak_weeks: [],
    min_closing_kopecks: 100_000_00,
    min_closing_week: 1,
    goal_reached_week: null,
    wb_payouts: [{ week_index: 1, amount_kopecks: 5_000_00, source: "accrued" }],
    data_freshness: { dds_empty: false, last_bank_import: "2025-03-01", last_wb_sync: "2025-03-02T10:00:00Z" },
    warnings: [],
    loan: null,
    ...fields,
  };
}

export function scenario(fields: Record<string, unknown> = {}) {
  return {
    id: 5,
    seller_id: 1,
    name: "План А",
    opening_balance_override_kopecks: null,
    included_account_ids_json: null,
    sales_assumption_kopecks_per_week: 0,
    planned_outflows_json: null,
    recurring_overrides_json: null,
    last_rolled_at: null,
    loan_json: null,
    accelerated_withdrawals_json: null,
    accelerated_fee_bps: 250,
    created_at: "2025-03-01T00:00:00Z",
    ...fields,
  };
}
