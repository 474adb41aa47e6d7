/*
 * Ties the members of the records to the names they carry in JSON and in query results. Each
 * `json_table` builds its table on the first call, as a function-local static, and hands out the
 * same reference from then on, so callers may keep it. The order of the entries matters, because
 * the select lists of the stores follow it.
 */
#include "app/cash_bridge/store/cash_bridge_rows.h"

#include "core/json/record.h"

namespace quillon::cash_bridge {

using Scenario = CashBridgeScenarioRow;
using Recurring = CashBridgeRecurringRow;

// Only `name` and `anchor_date` carry no mark. The `std::optional` members are marked `optional`,
// and the rest, such as `horizon_weeks` with its 8, are marked `defaulted`.
const json::RecordTable& CashBridgeScenarioRow::json_table() {
  using namespace json::fields;
  // A field added in the middle shifts those behind it, so `scenario_select` has to gain its
  // column at the same place.
  static const json::RecordTable table{"CashBridgeScenarioRow", reaches_last_required, {
      field<&Scenario::id>("id", defaulted),
      field<&Scenario::seller_id>("seller_id", defaulted),
      field<&Scenario::name>("name"),
      field<&Scenario::horizon_weeks>("horizon_weeks", defaulted),
      field<&Scenario::anchor_date>("anchor_date"),
      field<&Scenario::opening_balance_override_kopecks>("opening_balance_override_kopecks", optional),
      field<&Scenario::included_account_ids_json>("included_account_ids_json", optional),
      field<&Scenario::buffer_kopecks>("buffer_kopecks", defaulted),
      field<&Scenario::reserve_kopecks>("reserve_kopecks", defaulted),
      field<&Scenario::wb_payouts_json>("wb_payouts_json", optional),
      field<&Scenario::sales_assumption_kopecks_per_week>("sales_assumption_kopecks_per_week", optional),
      field<&Scenario::planned_outflows_json>("planned_outflows_json", optional),
      field<&Scenario::recurring_overrides_json>("recurring_overrides_json", optional),
      field<&Scenario::last_rolled_at>("last_rolled_at", optional),
      field<&Scenario::personal_goal_kopecks>("personal_goal_kopecks", defaulted),
      field<&Scenario::loan_json>("loan_json", optional),
      field<&Scenario::accelerated_withdrawals_json>("accelerated_withdrawals_json", optional),
      field<&Scenario::accelerated_fee_bps>("accelerated_fee_bps", defaulted),
      field<&Scenario::created_at>("created_at", defaulted),
      field<&Scenario::updated_at>("updated_at", defaulted),
  }};
  return table;
}

// `label`, `amount_kopecks` and `cadence` carry no mark. `weeks_per_month` is the exception among
// the `std::optional` members: it starts at 4.33, not at none, and is marked `defaulted`.
const json::RecordTable& CashBridgeRecurringRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"CashBridgeRecurringRow", reaches_last_required, {
      field<&Recurring::id>("id", defaulted),
      field<&Recurring::seller_id>("seller_id", defaulted),
      field<&Recurring::label>("label"),
      field<&Recurring::counterparty>("counterparty", optional),
      field<&Recurring::category>("category", optional),
      field<&Recurring::amount_kopecks>("amount_kopecks"),
      field<&Recurring::cadence>("cadence"),
      field<&Recurring::day_of_month>("day_of_month", optional),
      field<&Recurring::weeks_per_month>("weeks_per_month", defaulted),
      field<&Recurring::expense_class>("expense_class", defaulted),
      field<&Recurring::source>("source", defaulted),
      field<&Recurring::confidence>("confidence", optional),
      field<&Recurring::active>("active", defaulted),
      field<&Recurring::created_at>("created_at", defaulted),
  }};
  return table;
}

const json::RecordTable& DdsIncomeRow::json_table() {
  using namespace json::fields;
  // Both fields are unmarked. `build_week_payouts` reads this row and converts `amount` from
  // roubles before summing.
  static const json::RecordTable table{"DdsIncomeRow", {
      field<&DdsIncomeRow::date>("date"),
      field<&DdsIncomeRow::amount>("amount"),
  }};
  return table;
}

const json::RecordTable& PlannedDdsPaymentRow::json_table() {
  using namespace json::fields;
  // All three fields are unmarked. `amount_kopecks` is a whole number, unlike the rouble `amount`
  // of the income row, so the two must not be added unconverted.
  static const json::RecordTable table{"PlannedDdsPaymentRow", {
      field<&PlannedDdsPaymentRow::label>("label"),
      field<&PlannedDdsPaymentRow::amount_kopecks>("amount_kopecks"),
      field<&PlannedDdsPaymentRow::expected_date>("expected_date"),
  }};
  return table;
}

}  // namespace quillon::cash_bridge
