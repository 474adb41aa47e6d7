#pragma once
// A period's sums of `normalized_metrics` per product and metric with their absolute values and
// squares (Sums of the store's cell_sums.h): the month cells kept of the months the period holds
// whole, the rows of the rest (period_cells.h). Every product and the account (product 0) that has
// a row in the period is listed, whichever metrics it has; only the metrics asked for are summed.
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

// The sums of `metrics` of every product (of `product` alone when given).
std::expected<SumsOfProducts, sqlite::Error> sum_products(sqlite::Connection& connection, std::string_view date_from,
                                                       std::string_view date_to, std::optional<std::int64_t> product,
                                                       std::span<const std::string_view> metrics);

// The sum of `metric` in `sums`; 0 without rows.
double total_of(const MetricSumsByName& sums, std::string_view metric);

}  // namespace quillon::analytics
