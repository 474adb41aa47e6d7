/*
 * Collects the pair metrics of one product-day and turns each pair into the terms of a weighted
 * mean.
 */
#include "app/analytics/store/metric_sums/weighted_pairs.h"

#include <algorithm>

namespace quillon::analytics {

bool in_weighted_pair(std::string_view metric) {
  return std::ranges::any_of(weighted_pairs, [&](const WeightedPair& pair) {
    return pair.weight_metric == metric || pair.value_metric == metric;
  });
}

std::optional<WeightedPart> weighted_part(std::optional<double> weight, std::optional<double> value) {
  // Written as !(weight > 0), the test also drops a NaN weight. A negative value still counts:
  // weight 200 and value -5 give weighted -1000, weight 200.
  if (!weight || !value || !(*weight > 0) || *value == 0) return std::nullopt;
  return WeightedPart{*weight * *value, *weight};
}

void PairValues::note(std::string_view metric, double value) {
  if (!in_weighted_pair(metric)) return;
  const auto found = values_.find(metric);
  if (found == values_.end()) {
    values_.emplace(std::string(metric), value);
  } else {
    // A metric noted twice keeps its last value, not the sum.
    found->second = value;
  }
}

std::optional<double> PairValues::of(std::string_view metric) const {
  const auto found = values_.find(metric);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

}  // namespace quillon::analytics
