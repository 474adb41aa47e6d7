#pragma once
// What a change of metric rows adds to the kept cells (app/db/schema/metric_sums_tables.h). It is
// gathered in memory, then written in one go. Each cell is added to. A cell left with no rows goes,
// so that it holds nothing rather than what rounding left of its rows.
//
// write() runs on a connection whose lock the caller holds, inside the caller's transaction: the
// cells must commit with the rows they sum.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

#include "app/analytics/store/metric_sums/cell_sums.h"
#include "app/analytics/store/metric_sums/month_cells.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

// The first seven characters of a date: its month.
std::string_view month_of(std::string_view date);

class SumDeltas {
 public:
  // What a change adds to a day's cell of a metric (or of a pair, an index of weighted_pairs).
  void add_day_cell(std::string_view date, std::string_view metric, const Sums& sums);
  void add_weighted_day_cell(std::string_view date, std::size_t pair, const WeightedSums& sums);
  // What a change adds to the cells of a month and metric (or pair), per product in product order.
  void add_month_cells(std::string_view month, std::string_view metric, std::span<const ProductSums> cells);
  void add_weighted_month_cells(std::string_view month, std::size_t pair,
                                std::span<const ProductWeightedSums> cells);
  // A product-day's part of a pair that came, into its day and month cells.
  void add_weighted(std::string_view date, std::int64_t product, std::size_t pair, const WeightedPart& part);
  // The sums of a month's rows of one product and metric.
  void add_month_cell(std::string_view month, std::string_view metric, std::int64_t product, const Sums& sums);

  // The number of cells gathered.
  std::size_t size() const;
  // The rows a day's cell of a metric gains (or loses, below zero) by what is gathered.
  std::int64_t day_rows(std::string_view date, std::string_view metric) const;
  // Whether a change of a product's month cell of a metric is gathered.
  bool gathers_month_cell(std::string_view month, std::string_view metric, std::int64_t product) const;

  // Adds every gathered cell to its table and forgets them.
  std::expected<void, sqlite::Error> write(sqlite::Connection& connection);

 private:
  // Ordered on their keys, found through views of them (std::less<>) so that a cell already
  // gathered costs no copy of its key.
  std::map<std::tuple<std::string, std::string>, Sums, std::less<>> days_;            // date, metric
  std::map<std::tuple<std::string, std::size_t>, WeightedSums, std::less<>> weighted_days_;  // date, pair
  MonthSumDeltas months_;
  MonthWeightedDeltas weighted_months_;
};

}  // namespace quillon::analytics
