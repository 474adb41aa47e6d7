// The cash forecast through the real binary on a fresh vault: a worked month of scenario and
// recurring outflows saved over POST /ipc, its forecast, and the cash-gap check's notification.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { call, startApp, stopAll } from "./harness.mjs";

afterEach(stopAll);

async function answer(app, command, args = {}) {
  const reply = await call(app, command, args);
  assert.equal(reply.status, 200, `${command}: ${reply.body}`);
  return JSON.parse(reply.body);
}

const MAY = {
  name: "Май",
  horizon_weeks: 4,
  anchor_date: "2024-05-06",
  opening_balance_override_kopecks: 1000000,
  buffer_kopecks: 500000,
  reserve_kopecks: 200000,
  personal_goal_kopecks: 300000,
  wb_payouts_json: JSON.stringify([
    { week_index: 1, amount_kopecks: 300000, source: "accrued" },
    { week_index: 2, amount_kopecks: 200000, source: "assumption" },
    { week_index: 4, amount_kopecks: 100000, source: "manual" },
  ]),
  planned_outflows_json: JSON.stringify([{ label: "Закупка", amount_kopecks: 500000, due_date: "2024-05-22", is_shock: true }]),
  accelerated_withdrawals_json: JSON.stringify([
    { week_index: 3, amount_kopecks: 60000 },
    { week_index: 3, amount_kopecks: 40000 },
  ]),
};

const RECURRING = [
  { label: "Аренда склада", amount_kopecks: 400000, cadence: "monthly_on_day", day_of_month: 15, expense_class: "fixed" },
  { label: "Зарплата", amount_kopecks: 150000, cadence: "weekly", expense_class: "fixed" },
  { label: "Реклама", amount_kopecks: 100000, cadence: "monthly_spread" },
];

test("a worked month forecast over POST /ipc and its cash-gap notification", async () => {
  const app = await startApp();
  assert.equal(await answer(app, "cash_bridge_save_scenario", { scenario: MAY }), 1);
  for (const [index, recurring] of RECURRING.entries()) {
    assert.equal(await answer(app, "cash_bridge_save_recurring", { recurring }), index + 1);
  }

  const forecast = await answer(app, "compute_cash_bridge", { scenarioId: 1 });
  assert.deepEqual(
    forecast.weeks.map((week) => [week.week_label, week.closing_kopecks, week.band]),
    [
      ["06–12.05", 1126905, "green"],
      ["13–19.05", 753810, "green"],
      ["20–26.05", 178215, "red"],
      ["27.05–02.06", 105120, "red"],
    ],
  );
  assert.equal(forecast.first_below_buffer_week, 3);

  assert.deepEqual(await answer(app, "cash_bridge_check_alerts"), { created: 1, critical_created: 1 });
  const notifications = await answer(app, "notifications_list", { unreadOnly: false });
  assert.equal(notifications.length, 1);
  const [gap] = notifications;
  assert.deepEqual(
    [gap.type, gap.severity, gap.source_table, gap.source_id, gap.title, gap.action_url, gap.seller_id],
    ["cash_gap_warning", "critical", "cash_bridge", "1:2024-05-06:w3", "🔴 Прогноз кассового разрыва: неделя 3 (20–26.05)", "/finances", 1],
  );
  assert.ok(gap.body.startsWith("Остаток на конец недели 1\u00A0782 ₽ опускается ниже буфера 5\u00A0000 ₽"), gap.body);
  assert.equal(
    gap.metadata_json,
    '{"scenario_id":1,"anchor_date":"2024-05-06","breach_week":3,"closing_kopecks":178215,"buffer_kopecks":500000,"gap_kopecks":321785}',
  );
  assert.ok(gap.created_at.endsWith("+00:00"), gap.created_at);
  assert.deepEqual(await answer(app, "cash_bridge_check_alerts"), { created: 0, critical_created: 0 });
});
