#pragma once
// The totals of a period that every KPI figure of the dashboard comes from, over the rows of every
// product and the account, or of one product:
// - every metric that is not a share (a key ending in "_pct" or "_%", or roi, roce, acos, tacoo,
//   tacos) nor the turnover is summed;
// - the four shares weighted by revenue are the weighted means of weighted_pairs.h (0 without any
//   product-day), and when the summed revenue is above 0 the DRR to orders is replaced by the
//   ad spend over the revenue, in percent to one decimal;
// - the turnover is the mean of its positive values on the latest day that has a row of it;
// - ROI is the net profit over the commission, the cost of goods, the outside costs and the tax
//   (each as its absolute value), ROCE the net profit over the cost of goods, both in percent and
//   0 when what they divide by is 0.
//
// Runs on a connection whose lock the caller holds.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

// Whether summing the metric over rows means nothing.
bool is_share_metric(std::string_view metric);

struct PeriodTotals {
  std::map<std::string, double> totals;
  double roi = 0;
  double roce = 0;

  static const json::RecordTable& json_table();
};

std::expected<PeriodTotals, sqlite::Error> read_period_totals(sqlite::Connection& connection,
                                                              std::string_view date_from, std::string_view date_to,
                                                              std::optional<std::int64_t> product);

}  // namespace quillon::analytics
