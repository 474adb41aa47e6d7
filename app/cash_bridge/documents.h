#pragma once
// The JSON documents a scenario keeps in its text fields, and the payout item the payout commands
// answer. A document that does not read as a whole (not JSON, a wrong type, a duplicate key, a week
// beyond 32 bits, an unknown payout source, trailing text) counts as absent; nothing is reported.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/fwd.h"

namespace quillon::cash_bridge {

// One week's marketplace payout; `source` is "accrued", "assumption" or "manual".
struct WbWeekPayout {
  std::uint32_t week_index = 0;  // from 1
  std::int64_t amount_kopecks = 0;
  std::string source;

  static const json::RecordTable& json_table();
  bool operator==(const WbWeekPayout&) const = default;
};

// An amount in one forecast week: an early withdrawal or an extra loan payment.
struct WeekAmountDto {
  std::uint32_t week_index = 0;  // from 1
  std::int64_t amount_kopecks = 0;

  static const json::RecordTable& json_table();
};

struct PlannedOutflowDto {
  std::string label;
  std::int64_t amount_kopecks = 0;
  std::string due_date;  // read by its first ten characters
  std::optional<std::string> category;
  bool is_shock = false;

  static const json::RecordTable& json_table();
};

// Changes one shared recurring outflow inside one scenario; none keeps the outflow's own value.
struct RecurringOverrideDto {
  std::int64_t recurring_id = 0;
  std::optional<std::int64_t> amount_kopecks;
  std::optional<bool> active;

  static const json::RecordTable& json_table();
};

struct LoanDto {
  std::int64_t debt_start_kopecks = 0;
  std::int64_t weekly_rate_bps = 0;
  std::int64_t regular_payment_kopecks = 0;
  std::vector<WeekAmountDto> extra_payments;

  static const json::RecordTable& json_table();
};

std::optional<std::vector<WbWeekPayout>> read_wb_payouts(const std::optional<std::string>& document);
std::optional<std::vector<PlannedOutflowDto>> read_planned_outflows(const std::optional<std::string>& document);
std::optional<std::vector<RecurringOverrideDto>> read_recurring_overrides(const std::optional<std::string>& document);
std::optional<LoanDto> read_loan(const std::optional<std::string>& document);
std::optional<std::vector<WeekAmountDto>> read_week_amounts(const std::optional<std::string>& document);

}  // namespace quillon::cash_bridge
