#pragma once
// The weighted means of the dashboard, kept at write time beside the sums. Each averages a value
// metric over product-days, weighted by a weight metric of the same product-day: Σ weight·value /
// Σ weight. It counts the product-days whose weight is above 0 and whose value is not 0; a
// product-day without one of the two holds a 0 of it. A change here asks for the sums to be built
// again (db::schema::metric_sums_format).

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quillon::analytics {

struct WeightedPair {
  std::string_view weight_metric;
  std::string_view value_metric;
};

inline constexpr std::array<WeightedPair, 5> weighted_pairs = {{
    {"выкупы_руб", "маржинальность_валовая_(без рекламы)_pct"},
    {"выкупы_руб", "рентабельность_чистая_(чистая, с учетом рекламы)_pct"},
    {"выкупы_руб", "drr_к_заказам_pct"},
    {"выкупы_руб", "drr_к_выкупам_pct"},
    {"заказы_руб", "drr_к_заказам_pct"},
}};

// Whether `metric` is the weight or the value of a pair.
bool in_weighted_pair(std::string_view metric);

// What one product-day adds to a pair's parts: its weight and weight·value, or nothing.
struct WeightedPart {
  double weighted = 0;
  double weight = 0;
};
std::optional<WeightedPart> weighted_part(std::optional<double> weight, std::optional<double> value);

// The values of one product-day's pair metrics, noted row by row, and the parts they give.
class PairValues {
 public:
  // Notes `value` when `metric` belongs to a pair.
  void note(std::string_view metric, double value);

  // Calls visit(pair index, part) for every pair that has a part, then forgets the values.
  template <class Visit>
  void take_parts(Visit&& visit) {
    for (std::size_t pair = 0; pair < weighted_pairs.size(); ++pair) {
      if (const auto part = weighted_part(of(weighted_pairs[pair].weight_metric), of(weighted_pairs[pair].value_metric))) {
        visit(pair, *part);
      }
    }
    values_.clear();
  }

 private:
  std::optional<double> of(std::string_view metric) const;

  std::map<std::string, double, std::less<>> values_;
};

}  // namespace quillon::analytics
