/*
 * Works out from which day each product's figures must be written again after cost prices change,
 * and combines such demands. cost_change_reach() compares two histories product by product,
 * merge() joins demands, and without() takes away what a finished recompute covered. Days compare
 * as plain text, so "" sorts before any date and stands for every day.
 */
#include "app/analytics/pnl/cost_price_reach.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/analytics/pnl/pnl_aggregate.h"

namespace quillon::analytics {
namespace {

using Entries = std::vector<CostPricePoint>;

// The first day one product's unit cost may differ; none when the entries are the same.
std::optional<std::string> product_reach(const Entries& before, const Entries& after) {
  const auto [at_before, at_after] = std::ranges::mismatch(before, after);
  if (at_before == before.end() && at_after == after.end()) return std::nullopt;
  // Tested before the end checks: for an empty `before`, begin() equals end(), and the answer must
  // still be every day.
  if (at_before == before.begin()) return std::string{};
  if (at_before == before.end()) return at_after->date;
  if (at_after == after.end()) return at_before->date;
  // With 01-01, 01-10 before and 01-01, 01-05, 01-10 after, the second entries differ and the
  // earlier date, 01-05, is the answer.
  return std::min(at_before->date, at_after->date);
}

const Entries& entries_of(const CostPriceHistory& history, std::int64_t nm_id) {
  static const Entries none;
  const auto found = history.find(nm_id);
  return found == history.end() ? none : found->second;
}

}  // namespace

void CostPriceReach::merge(const CostPriceReach& other) {
  every_product = every_product || other.every_product;
  for (const auto& [nm_id, day] : other.products) {
    const auto [at, added] = products.emplace(nm_id, day);
    if (!added && day < at->second) at->second = day;
  }
}

CostPriceReach CostPriceReach::without(const CostPriceReach& done) const {
  if (done.every_product) return {};
  CostPriceReach left{.every_product = every_product};
  for (const auto& [nm_id, day] : products) {
    const auto written = done.products.find(nm_id);
    // A product written only from a later day stays asked for in full: wanted from 01-05 and
    // written from 01-10, it is kept with 01-05.
    if (written == done.products.end() || written->second > day) left.products.emplace(nm_id, day);
  }
  return left;
}

CostPriceReach cost_change_reach(const CostPriceHistory& before, const CostPriceHistory& after) {
  CostPriceReach reach;
  const auto note = [&](std::int64_t nm_id, const Entries& was, const Entries& is) {
    if (auto day = product_reach(was, is)) reach.products.emplace(nm_id, std::move(*day));
  };
  for (const auto& [nm_id, entries] : before) note(nm_id, entries, entries_of(after, nm_id));
  for (const auto& [nm_id, entries] : after) {
    // A product in both histories was compared above; a new one is set against an empty history.
    if (!before.contains(nm_id)) note(nm_id, {}, entries);
  }
  return reach;
}

std::expected<CostPriceHistory, sqlite::Error> read_pnl_cost_history(sqlite::Connection& connection) {
  PnlLookups lookups;
  if (auto read = read_cost_history(connection, lookups); !read) return std::unexpected(read.error());
  return std::move(lookups.cost_history);
}

}  // namespace quillon::analytics
