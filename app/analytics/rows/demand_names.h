#pragma once
// The per-SKU demand of a federal district with the SKUs' names, for the district demand list.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillon::analytics {

struct NamedDemand {
  std::string name;  // "" for a SKU missing from the name map
  std::int64_t nm_id = 0;
  std::int64_t demand = 0;

  bool operator==(const NamedDemand&) const = default;
};

// One entry per (nm_id, demand), in order.
std::vector<NamedDemand> demand_with_names(std::span<const std::pair<std::int64_t, std::int64_t>> demand,
                                           const std::unordered_map<std::int64_t, std::string>& names);

}  // namespace quillon::analytics
