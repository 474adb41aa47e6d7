#include "app/analytics/store/metric_sums/cell_sums.h"

#include <cmath>

namespace quillon::analytics {

void Sums::add_row(double value, int sign) {
  total += sign * value;
  abs_total += sign * std::abs(value);
  square_total += sign * value * value;
  rows += sign;
}

void Sums::add(const Sums& more) {
  total += more.total;
  abs_total += more.abs_total;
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

}  // namespace quillon::analytics
