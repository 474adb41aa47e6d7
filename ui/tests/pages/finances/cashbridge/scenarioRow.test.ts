// The stored scenario row built from the forecast and the inputs, and the inputs read back from it.
import { describe, expect, it } from "vitest";
import { buildScenarioRow, loadInputs, typedHorizon } from "../../../../src/pages/finances/cashbridge/scenarioRow";
import type { CashBridgeScenarioRow } from "../../../../src/pages/finances/cashbridge/types";
import { forecast, scenario } from "./fixtures";

describe("the scenario row", () => {
  const row = scenario() as CashBridgeScenarioRow;
  const result = forecast({ scenario_id: 5, scenario_name: "План А" });
  const build = (edits: Partial<ReturnType<typeof loadInputs>>) => buildScenarioRow(result, row, { ...loadInputs(result, row), ...edits });

  it.each([
    ["40", 26],
    ["0", 8],
    ["5", 5],
    ["", 3],
  ])("horizon %j saves %d", (horizon, saved) => expect(build({ horizon }).horizon_weeks).toBe(saved));

  it("saves no loan without a starting debt, and drops zero withdrawals", () => {
    const extra = [{ key: 1, week_index: 2, amount_kopecks: 100 }];
    expect(build({ loanDebt: 0, extraPayments: extra }).loan_json).toBeNull();
    expect(JSON.parse(build({ loanDebt: 500, loanRateBps: 100, extraPayments: [...extra, { key: 2, week_index: 3, amount_kopecks: 0 }] }).loan_json as string)).toEqual({
      debt_start_kopecks: 500,
      weekly_rate_bps: 100,
      regular_payment_kopecks: 0,
      extra_payments: [{ week_index: 2, amount_kopecks: 100 }],
    });
    expect(build({ withdrawals: [{ key: 3, week_index: 1, amount_kopecks: 0 }] }).accelerated_withdrawals_json).toBeNull();
    expect(build({ withdrawals: [{ key: 3, week_index: 1, amount_kopecks: 0 }, { key: 4, week_index: 2, amount_kopecks: 7 }] }).accelerated_withdrawals_json).toBe(
      '[{"week_index":2,"amount_kopecks":7}]',
    );
  });

  it("saves a fee of 0 as 250, planned outflows with the start date of their week, and the manual opening", () => {
    const saved = build({
      feeBps: 0,
      startWeek: "2025-03-10",
      openingMode: "manual",
      openingBalance: 42,
      outflows: [{ key: 1, label: "Закупка", amount_kopecks: 900, week_index: 3, is_shock: true }],
    });
    expect(saved.accelerated_fee_bps).toBe(250);
    expect(saved.anchor_date).toBe("2025-03-10");
    expect(saved.opening_balance_override_kopecks).toBe(42);
    expect(JSON.parse(saved.planned_outflows_json as string)).toEqual([
      { label: "Закупка", amount_kopecks: 900, due_date: "2025-03-24", category: null, is_shock: true },
    ]);
    expect(build({ openingMode: "dds" }).opening_balance_override_kopecks).toBeNull();
  });

  it("loads the inputs back from the row, and unreadable JSON as nothing", () => {
    const loaded = loadInputs(
      forecast({ scenario_id: 5, first_below_buffer_week: 2 }),
      scenario({
        planned_outflows_json: '[{"label":"Аренда","amount_kopecks":300,"due_date":"2025-03-11","is_shock":false}]',
        loan_json: "{not json",
        accelerated_fee_bps: 0,
        opening_balance_override_kopecks: 10,
      }) as CashBridgeScenarioRow,
    );
    expect(loaded.outflows.map((o) => [o.label, o.week_index])).toEqual([["Аренда", 2]]);
    expect([loaded.loanDebt, loaded.extraPayments, loaded.feeBps, loaded.openingMode, loaded.selectedWeek]).toEqual([0, [], 250, "manual", 2]);
    expect(loadInputs(forecast({ data_freshness: { dds_empty: true, last_bank_import: null, last_wb_sync: null } }), undefined).openingMode).toBe("manual");
  });

  it.each([
    ["0", 8],
    ["30", 26],
    ["x", 8],
    ["-2", 1],
  ])("a horizon typed as %j becomes %d", (text, horizon) => expect(typedHorizon(text)).toBe(horizon));
});
