#pragma once
// The kept month cells of `normalized_metrics`, packed (app/db/schema/metric_sums_tables.h). A row of
// `metric_month_sums` holds one month and metric; a row of `weighted_month_sums`, one month and pair
// of metrics. The row packs the cells of every product that has rows of it, the account (product 0)
// too, in product order. So a day's writes of a thousand products change a row per metric, not a
// cell per row.
//
// The packing keeps every bit of the sums. It keeps the sums of squares only for the metrics that
// keep them (squared_metrics.h). A row that does not unpack fails the read, as a corrupt database
// would.
//
// Every operation runs on a connection whose lock the caller holds. The additions run inside the
// caller's transaction, since the cells must commit with the rows they sum.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/analytics/store/metric_sums/cell_sums.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

struct ProductSums {
  std::int64_t product = 0;
  Sums sums;

  bool operator==(const ProductSums&) const = default;
};

struct ProductWeightedSums {
  std::int64_t product = 0;
  WeightedSums sums;

  bool operator==(const ProductWeightedSums&) const = default;
};

// Whether packed cells hold the sums of squares; cells that leave them out unpack with a NaN in
// their place.
enum class Squares { kept, left_out };

// The packed form of cells in ascending product order, each product once, and back.
std::string pack_cells(std::span<const ProductSums> cells, Squares squares = Squares::kept);
std::string pack_cells(std::span<const ProductWeightedSums> cells);
std::expected<std::vector<ProductSums>, sqlite::Error> unpack_sums(std::string_view packed);
std::expected<std::vector<ProductWeightedSums>, sqlite::Error> unpack_weighted_sums(std::string_view packed);

// What a change adds to the cells, gathered per month and metric (or pair, an index of
// weighted_pairs), per product (best in product order, product_cells.h; another order is put in it
// first). A product left without rows loses its cell; a row left without cells goes.
using MonthSumDeltas = std::map<std::tuple<std::string, std::string>, std::vector<ProductSums>, std::less<>>;
using MonthWeightedDeltas = std::map<std::tuple<std::string, std::size_t>, std::vector<ProductWeightedSums>, std::less<>>;
std::expected<void, sqlite::Error> add_to_month_cells(sqlite::Connection& connection, const MonthSumDeltas& deltas);
std::expected<void, sqlite::Error> add_to_month_cells(sqlite::Connection& connection,
                                                      const MonthWeightedDeltas& deltas);

// The cells of the months first_month to last_month ("YYYY-MM", both included): per month in
// order, then per metric (or pair) in order, the products in order. The texts are valid for the
// call only.
struct MonthCell {
  std::string_view month;
  std::string_view metric;
  std::int64_t product = 0;
  Sums sums;
};
std::expected<void, sqlite::Error> visit_month_cells(sqlite::Connection& connection, std::string_view first_month,
                                                     std::string_view last_month,
                                                     const std::function<void(const MonthCell&)>& visit);
// The cells of one metric alone, per month in order.
std::expected<void, sqlite::Error> visit_month_cells_of(sqlite::Connection& connection, std::string_view first_month,
                                                        std::string_view last_month, std::string_view metric,
                                                        const std::function<void(const MonthCell&)>& visit);

struct WeightedMonthCell {
  std::string_view month;
  std::size_t pair = 0;  // an index of weighted_pairs
  std::int64_t product = 0;
  WeightedSums sums;
};
std::expected<void, sqlite::Error> visit_weighted_month_cells(
    sqlite::Connection& connection, std::string_view first_month, std::string_view last_month,
    const std::function<void(const WeightedMonthCell&)>& visit);

}  // namespace quillon::analytics
