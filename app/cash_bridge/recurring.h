#pragma once
// Recurring outflows: how a stored row's cadence and class texts read, and the detector that
// proposes candidates from groups of similar ledger expenses paid about weekly or monthly.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/cash_bridge/store/cash_bridge_ledger_reads.h"
#include "core/json/fwd.h"
#include "core/time/calendar_day.h"

namespace quillon::cash_bridge {

struct WeeklyCadence {
  static const json::RecordTable& json_table();
};
struct MonthlySpreadCadence {
  double weeks_per_month = 4.33;
  static const json::RecordTable& json_table();
};
struct MonthlyOnDayCadence {
  std::uint8_t day_of_month = 1;  // 1..28
  static const json::RecordTable& json_table();
};
using RecurringCadence = std::variant<WeeklyCadence, MonthlySpreadCadence, MonthlyOnDayCadence>;

enum class ExpenseClass { fixed, floating_mandatory, discretionary };
// The class texts in enumeration order, as stored and as written in JSON.
std::span<const std::string_view> enum_names(ExpenseClass);

// "weekly", "monthly_on_day" (day clamped to 1..28, none as 1), anything else spreads.
RecurringCadence read_cadence(std::string_view cadence, std::optional<std::int64_t> day_of_month,
                              std::optional<double> weeks_per_month);
// "fixed", "discretionary", anything else floating_mandatory.
ExpenseClass read_expense_class(std::string_view text);
std::string_view expense_class_text(ExpenseClass expense_class);

// One ledger transaction as the detector sees it: income positive, expense negative.
struct RecurringSourceRow {
  std::string description;
  std::optional<std::string> counterparty;  // trimmed, none when blank
  std::optional<std::string> category;      // trimmed, none when blank
  std::int64_t amount_kopecks = 0;
  time::CalendarDay date;
};

struct RecurringCandidate {
  std::string label;
  std::optional<std::string> counterparty;
  std::optional<std::string> category;
  std::int64_t amount_kopecks = 0;
  RecurringCadence cadence;
  std::string expense_class;
  double confidence = 0;
  std::uint64_t occurrences = 0;

  static const json::RecordTable& json_table();
};

// Rows with a readable date and direction income or expense; the others are skipped.
std::vector<RecurringSourceRow> to_recurring_source_rows(std::span<const db::RecurringLedgerRow> rows);

// Highest confidence first; equal confidences in ascending byte order of their grouping key.
std::vector<RecurringCandidate> detect_recurring_outflows(std::span<const RecurringSourceRow> rows);

}  // namespace quillon::cash_bridge
