/*
 * Does the arithmetic of a sum cell and reads a cell from a query's row. Arrivals and departures
 * use the same additions with opposite signs, so a changed value takes two calls, and the order of
 * calls matters only to floating-point rounding.
 */
#include "app/analytics/store/metric_sums/cell_sums.h"

#include <cmath>
#include <utility>

namespace quillon::analytics {

// Replacing 5 by 3 adds -5 and +3: total -2, abs_total -2, square_total -25 + 9 = -16, rows 0. The
// sign applies to the magnitude and the square, so a departing -4 takes 4 and 16 off them.
void Sums::add_row(double value, int sign) {
  total += sign * value;
  abs_total += sign * std::abs(value);
  square_total += sign * value * value;
  rows += sign;
}

void Sums::add(const Sums& more) {
  total += more.total;
  abs_total += more.abs_total;
  // NaN survives the addition, so a cell whose squares are not kept stays marked.
  square_total += more.square_total;
  rows += more.rows;
}

void WeightedSums::add_part(const WeightedPart& part, int sign) {
  weighted_total += sign * part.weighted;
  weight_total += sign * part.weight;
  rows += sign;
}

void WeightedSums::add(const WeightedSums& more) {
  weighted_total += more.weighted_total;
  weight_total += more.weight_total;
  rows += more.rows;
}

std::expected<Sums, sqlite::Error> read_sums(const sqlite::Row& row, int first) {
  Sums sums;
  for (auto [field, column] : {std::pair{&sums.total, first}, {&sums.abs_total, first + 1},
                               {&sums.square_total, first + 2}}) {
    auto value = row.get<double>(column);
    if (!value) return std::unexpected(value.error());
    *field = *value;
  }
  auto rows = row.get<std::int64_t>(first + 3);
  if (!rows) return std::unexpected(rows.error());
  sums.rows = *rows;
  return sums;
}

std::expected<WeightedSums, sqlite::Error> read_weighted_sums(const sqlite::Row& row, int first) {
  auto weighted = row.get<double>(first);
  if (!weighted) return std::unexpected(weighted.error());
  auto weight = row.get<double>(first + 1);
  if (!weight) return std::unexpected(weight.error());
  auto rows = row.get<std::int64_t>(first + 2);
  if (!rows) return std::unexpected(rows.error());
  return WeightedSums{*weighted, *weight, *rows};
}

}  // namespace quillon::analytics
