#pragma once
// A kept cell of the sums of `normalized_metrics` (app/db/schema/metric_sums_tables.h) and what it
// holds. Rows and the weighted means' parts add to a cell as they come and go. A row of a query
// reads back as a cell.

#include <cstdint>
#include <expected>

#include "app/analytics/store/metric_sums/weighted_pairs.h"
#include "core/sqlite/error.h"
#include "core/sqlite/row.h"

namespace quillon::analytics {

// SUM(value), SUM(abs(value)), SUM(value * value), COUNT(*); the sum of squares of a month cell is
// NaN where the metric does not keep it (squared_metrics.h).
struct Sums {
  double total = 0;
  double abs_total = 0;
  double square_total = 0;
  std::int64_t rows = 0;

  // A row of `value` that came (sign +1) or went (-1).
  void add_row(double value, int sign);
  void add(const Sums& more);
  bool changes_nothing() const { return rows == 0 && total == 0 && abs_total == 0 && square_total == 0; }

  bool operator==(const Sums&) const = default;
};

// Σ weight·value and Σ weight over the product-days whose weight is above 0 and whose value is not
// 0 (weighted_pairs.h), and their number; the mean is weighted_total / weight_total.
struct WeightedSums {
  double weighted_total = 0;
  double weight_total = 0;
  std::int64_t rows = 0;

  // A product-day's part that came (sign +1) or went (-1).
  void add_part(const WeightedPart& part, int sign);
  void add(const WeightedSums& more);
  bool changes_nothing() const { return rows == 0 && weighted_total == 0 && weight_total == 0; }

  bool operator==(const WeightedSums&) const = default;
};

// The sums in the row's columns from `first` on: the total, the absolute total, the total of squares
// and the count (of Sums); the weighted total, the weight's total and the count (of WeightedSums).
std::expected<Sums, sqlite::Error> read_sums(const sqlite::Row& row, int first);
std::expected<WeightedSums, sqlite::Error> read_weighted_sums(const sqlite::Row& row, int first);

}  // namespace quillon::analytics
