/*
 * Looks each demand pair's SKU up in the name map and copies the name into a new list, so repeated
 * SKUs stay separate entries and the result owns its texts.
 */
#include "app/analytics/rows/demand_names.h"

namespace quillon::analytics {

std::vector<NamedDemand> demand_with_names(std::span<const std::pair<std::int64_t, std::int64_t>> demand,
                                           const std::unordered_map<std::int64_t, std::string>& names) {
  std::vector<NamedDemand> named;
  named.reserve(demand.size());
  for (const auto& [nm_id, orders] : demand) {
    const auto found = names.find(nm_id);
    named.push_back(NamedDemand{found == names.end() ? std::string() : found->second, nm_id, orders});
  }
  return named;
}

}  // namespace quillon::analytics
