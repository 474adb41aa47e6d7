#pragma once
// A period's sums of `normalized_metrics` per product and metric with their absolute values and
// squares (Sums of the store's cell_sums.h; the squares only of the metrics whose month cells keep
// them, squared_metrics.h, NaN for the others): the month cells kept of the months the period holds
// whole, the rows of the rest (period_cells.h). Every product and the account (product 0) that has
// a row in the period is listed, whichever metrics it has; only the metrics asked for are summed.
// The rows of those metrics that it reads it can hand over as well, for figures that the sums do
// not give.
//
// Runs on a connection whose lock the caller holds.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

// The store's cell_sums.h; named here only, so that a header naming these answers does not carry
// the store's headers into every unit that includes it.
struct Sums;

using MetricSumsByName = std::map<std::string, Sums, std::less<>>;

// Per product in id order; a metric without rows has no entry.
using SumsOfProducts = std::map<std::int64_t, MetricSumsByName>;

// A row of `normalized_metrics`, valid for the call it is handed to.
struct PeriodRow {
  std::string_view date;
  std::int64_t product = 0;
  std::string_view metric;
  double value = 0;
};
using PeriodRowVisit = std::function<void(const PeriodRow&)>;

// The sums of `metrics` of every product (of `product` alone when given). `rows`, when given, is
// handed every row of `metrics` read rather than taken from the kept cells, by date, then
// product: all of `product`, or else those of the days outside the months held whole.
std::expected<SumsOfProducts, sqlite::Error> sum_products(sqlite::Connection& connection, std::string_view date_from,
                                                       std::string_view date_to, std::optional<std::int64_t> product,
                                                       std::span<const std::string_view> metrics,
                                                       const PeriodRowVisit& rows = {});

// The sum of `metric` in `sums`; 0 without rows.
double total_of(const MetricSumsByName& sums, std::string_view metric);

}  // namespace quillon::analytics
