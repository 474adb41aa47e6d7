#pragma once
// The records of the cash forecast's two tables, scenarios (`cash_bridge_scenario`) and recurring
// outflows (`cash_bridge_recurring`), and the two rows it reads from the ledger. One field table per
// record drives its JSON object and array forms and its row form; the select lists of the stores
// name the columns in field order. The JSON texts a scenario keeps are stored as they come.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/fwd.h"

namespace quillon::cash_bridge {

struct CashBridgeScenarioRow {
  std::int64_t id = 0;  // 0: not stored yet
  std::int64_t seller_id = 1;
  std::string name;
  std::int64_t horizon_weeks = 8;
  std::string anchor_date;  // "%Y-%m-%d", the day week 1 begins
  std::optional<std::int64_t> opening_balance_override_kopecks;
  std::optional<std::string> included_account_ids_json;
  std::int64_t buffer_kopecks = 0;
  std::int64_t reserve_kopecks = 0;
  std::optional<std::string> wb_payouts_json;
  std::optional<std::int64_t> sales_assumption_kopecks_per_week;
  std::optional<std::string> planned_outflows_json;
  std::optional<std::string> recurring_overrides_json;
  std::optional<std::string> last_rolled_at;
  std::int64_t personal_goal_kopecks = 0;
  std::optional<std::string> loan_json;
  std::optional<std::string> accelerated_withdrawals_json;
  std::int64_t accelerated_fee_bps = 250;
  std::string created_at;
  std::string updated_at;

  static const json::RecordTable& json_table();
};

struct CashBridgeRecurringRow {
  std::int64_t id = 0;  // 0: not stored yet
  std::int64_t seller_id = 1;
  std::string label;
  std::optional<std::string> counterparty;
  std::optional<std::string> category;
  std::int64_t amount_kopecks = 0;
  std::string cadence;  // "weekly", "monthly_on_day", anything else spreads over the month
  std::optional<std::int64_t> day_of_month;
  std::optional<double> weeks_per_month = 4.33;  // an explicit null stays none
  std::string expense_class = "floating_mandatory";
  std::string source = "manual";
  std::optional<double> confidence;
  bool active = true;
  std::string created_at;

  static const json::RecordTable& json_table();
};

// Income of the ledger in roubles, for the payout suggestion.
struct DdsIncomeRow {
  std::string date;
  double amount = 0;

  static const json::RecordTable& json_table();
};

// A pending ledger expense, its amount already in kopecks.
struct PlannedDdsPaymentRow {
  std::string label;
  std::int64_t amount_kopecks = 0;
  std::string expected_date;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::cash_bridge
