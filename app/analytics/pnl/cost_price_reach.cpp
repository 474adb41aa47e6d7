#include "app/analytics/pnl/cost_price_reach.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/analytics/pnl/pnl_aggregate.h"

namespace quillon::app {
namespace {

using Entries = std::vector<CostPricePoint>;

// The first day one product's unit cost may differ; none when the entries are the same.
std::optional<std::string> product_reach(const Entries& before, const Entries& after) {
  const auto [at_before, at_after] = std::ranges::mismatch(before, after);
  if (at_before == before.end() && at_after == after.end()) return std::nullopt;
  if (at_before == before.begin()) return std::string{};
  if (at_before == before.end()) return at_after->date;
  if (at_after == after.end()) return at_before->date;
  return std::min(at_before->date, at_after->date);
}

const Entries& entries_of(const CostPriceHistory& history, std::int64_t nm_id) {
  static const Entries none;
  const auto found = history.find(nm_id);
  return found == history.end() ? none : found->second;
}

}  // namespace

void keep_earlier_day(std::optional<std::string>& kept, std::optional<std::string> day) {
  if (day && (!kept || *day < *kept)) kept = std::move(day);
}

std::optional<std::string> cost_change_reach(const CostPriceHistory& before, const CostPriceHistory& after) {
  std::optional<std::string> reach;
  for (const auto& [nm_id, entries] : before) keep_earlier_day(reach, product_reach(entries, entries_of(after, nm_id)));
  for (const auto& [nm_id, entries] : after) {
    if (!before.contains(nm_id)) keep_earlier_day(reach, product_reach({}, entries));
  }
  return reach;
}

std::expected<CostPriceHistory, sqlite::Error> read_pnl_cost_history(sqlite::Connection& connection) {
  PnlLookups lookups;
  if (auto read = read_cost_history(connection, lookups); !read) return std::unexpected(read.error());
  return std::move(lookups.cost_history);
}

}  // namespace quillon::app
