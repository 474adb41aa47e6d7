/*
 * For each cost item, gathers every earning product's share of cost in revenue, sorts the shares
 * and takes their median, working only on sums already read.
 */
#include "app/analytics/reads/dashboard/leak_baselines.h"

#include <algorithm>
#include <vector>

#include "app/analytics/reads/dashboard/metric_keys.h"
#include "app/analytics/store/metric_sums/sums_reads.h"

namespace quillon::analytics {
namespace {

// Needs a sorted, non-empty list; an even count averages the two middle values, so 10, 20, 40 and
// 90 give 30.
double median(const std::vector<double>& sorted) {
  const std::size_t middle = sorted.size() / 2;
  return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

double abs_total_of(const MetricSumsByName& sums, std::string_view metric) {
  const auto found = sums.find(metric);
  return found == sums.end() ? 0 : found->second.abs_total;
}

}  // namespace

LeakBaselines leak_baselines(const SumsOfProducts& products) {
  LeakBaselines baselines;
  for (std::string_view item : leak_cost_items) {
    std::vector<double> shares;
    for (const auto& [product, sums] : products) {
      const double revenue = total_of(sums, metric_keys::revenue);
      // Products without positive revenue are skipped, as their share has no meaning; one with
      // revenue but no such cost counts as 0.
      if (revenue > 0) shares.push_back(abs_total_of(sums, item) / revenue * 100);
    }
    std::ranges::sort(shares);
    baselines[std::string(item)] = shares.size() > 1 ? std::optional(median(shares)) : std::nullopt;
  }
  return baselines;
}

}  // namespace quillon::analytics
