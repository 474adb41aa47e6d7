#pragma once
// Recurring outflows: how a stored row's cadence and class texts read, and the detector that
// proposes candidates from groups of similar ledger expenses paid about weekly or monthly.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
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

// Groups expense rows as they are added and proposes the groups' candidates. Rows of one payee
// share their key text (category, else counterparty, else description): its grouping key
// (lower-cased, blanks collapsed) is worked out and the text copied once, and a group keeps each
// row's date and amount beside the names of its earliest row, so rows read as views need no copy.
class RecurringDetector {
 public:
  RecurringDetector() = default;
  RecurringDetector(const RecurringDetector&) = delete;  // its lookup points into its groups
  RecurringDetector& operator=(const RecurringDetector&) = delete;

  // Taken when its direction is "expense" and its date reads; names are trimmed, none when blank.
  void add(const RecurringLedgerRow& row);
  // Income (an amount of 0 or more) is skipped.
  void add(const RecurringSourceRow& row);

  // Highest confidence first; equal confidences in ascending byte order of their grouping key.
  std::vector<RecurringCandidate> candidates();

 private:
  struct Payment;
  struct Group {
    std::vector<time::CalendarDay> dates;
    std::vector<std::int64_t> amounts_kopecks;
    RecurringSourceRow first;  // the earliest row; of equal dates the one added first
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  void add(const Payment& payment);

  std::map<std::string, Group> groups_;  // ordered: ties stay in key order
  std::unordered_map<std::string, Group*, TextHash, std::equal_to<>> group_of_text_;
};

// The candidates of a detector given `rows` in order.
std::vector<RecurringCandidate> detect_recurring_outflows(std::span<const RecurringSourceRow> rows);

}  // namespace quillon::cash_bridge
