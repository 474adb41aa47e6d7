#pragma once
// The factor analysis (`compute_factor_analysis`): how the net profit moved between two windows of
// equal length, as eleven profit factors summed from the stored profit-and-loss metrics, the five
// parts of the marketplace's commission, and how much of the request the metric table covers. A
// prev window that starts before the table's first day is shortened to start there and the curr
// window loses as many first days. It only reads (the date range and the two windows, each under
// the database lock for itself, not one transaction). Every failure is its text.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/state/app_state.h"
#include "core/json/fwd.h"

namespace quillon::analytics {

// The two directions of a factor.
inline constexpr std::string_view factor_income = "income";
inline constexpr std::string_view factor_expense = "expense";

// One line of the analysis.
struct FactorRow {
  std::string key;
  std::string label;
  double prev_value = 0;  // the metric's sum over the prev window, 0 when it has none
  double curr_value = 0;
  double delta = 0;  // curr − prev
  // delta / prev × 100, only when |prev| ≥ 0.01 (a NaN prev gives NaN, written null).
  std::optional<double> delta_pct;
  std::string direction;  // factor_income or factor_expense
  double contribution_to_profit = 0;  // delta for income, −delta otherwise

  static const json::RecordTable& json_table();
};

// The marketplace's commission in its parts.
struct CommissionBreakdown {
  FactorRow vw;
  FactorRow vw_nds;
  FactorRow acquiring;
  FactorRow reward;
  FactorRow other;

  static const json::RecordTable& json_table();
};

struct FactorDataQuality {
  bool prev_has_data = false;
  bool curr_has_data = false;
  bool was_truncated = false;  // the requested prev window started before the table's first day
  std::int64_t requested_duration_days = 0;  // both ends counted
  std::int64_t effective_duration_days = 0;  // 0 when nothing could be compared
  std::string min_date_in_db;  // "" for an empty table
  std::optional<std::string> warning;  // none when the full windows were compared

  static const json::RecordTable& json_table();
};

struct FactorAnalysisResult {
  std::pair<std::string, std::string> curr_period;  // from, to
  std::pair<std::string, std::string> prev_period;
  double prev_net_profit = 0;  // the stored net profit of the window, not a sum of the factors
  double curr_net_profit = 0;
  double delta_net_profit = 0;
  std::vector<FactorRow> factors;  // the eleven factors, or none when nothing could be compared
  CommissionBreakdown commission_breakdown;
  FactorDataQuality data_quality;

  static const json::RecordTable& json_table();
};

// Metric key → the sum of its values over a window's rows.
using MetricTotals = std::map<std::string, double, std::less<>>;

// The factor `key` of the totals of `metric` in the two windows (0 where a window lacks it).
FactorRow build_factor_row(std::string_view key, std::string_view label, std::string_view metric,
                           const MetricTotals& prev, const MetricTotals& curr, std::string_view direction);

// The four dates are "%Y-%m-%d" days, each window's from not after its to, both windows equally
// long. `sku_id` sums one product's rows; without it the products' and the account's rows (product
// 0) are summed together. The windows' sums come from the kept sums where they serve.
std::expected<FactorAnalysisResult, std::string> compute_factor_analysis(std::string curr_from, std::string curr_to,
                                                                         std::string prev_from, std::string prev_to,
                                                                         std::optional<std::int64_t> sku_id,
                                                                         app::AppState& state);

}  // namespace quillon::analytics
