/*
 * Turns the delivery snapshots of one run into two regional views. Snapshot rows are first folded
 * into one group per region and warehouse, and each group is averaged into a coverage row. The
 * priority view builds on those coverage rows: it relies on their order by region, picks one
 * warehouse for each catalogue region, and derives tier, locality and advice from it.
 */
#include "app/wb_public/priority_engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "app/logistics/rounding.h"
#include "app/wb_public/texts.h"
#include "core/json/record.h"

namespace quillon::wb_public {
namespace {

using logistics::round_to;

// Both bounds are inclusive. The hours arrive already rounded to one decimal, so an average of
// 24.04 becomes 24.0 and counts as fast, while 24.1 is medium.
SpeedTier tier_of(double hours) {
  if (hours <= 24) return SpeedTier::fast;
  if (hours <= 72) return SpeedTier::medium;
  return SpeedTier::slow;
}

// Sort key of the priority list, lowest first; it differs from the enumerators' own order, so the
// enum cannot be compared directly.
int tier_rank(SpeedTier tier) {
  switch (tier) {
    case SpeedTier::slow:
      return 0;
    case SpeedTier::medium:
      return 1;
    case SpeedTier::fast:
      return 2;
    case SpeedTier::no_data:
      return 3;
  }
  return 3;
}

// Whole hours, a value halfway between rounding to the even one.
std::string whole_hours(double hours) { return fmt::format("{}", static_cast<long long>(std::nearbyint(hours))); }

// Reads the finished row, so it has to run after tier, office, district and locality are set.
std::string advice(const RegionPriorityRow& row) {
  const auto& region = row.region_name;
  if (row.tier == SpeedTier::no_data) return fmt::format(fmt::runtime(texts::advice_no_data), region);
  // Safe to dereference only because a tier other than `no_data` is set in the same branch of
  // `priority_row` that sets the office name.
  const std::string& office = *row.best_office_name;
  const std::string_view district = row.best_wh_fo ? std::string_view(*row.best_wh_fo) : texts::unknown_district;
  const std::string hours = whole_hours(row.best_time2_hours);
  switch (row.tier) {
    case SpeedTier::fast:
      return row.is_local ? fmt::format(fmt::runtime(texts::advice_fast_local), region, office, hours)
                          : fmt::format(fmt::runtime(texts::advice_fast_transfer), region, office, district, hours);
    case SpeedTier::medium:
      // The medium and slow transfer texts take the district before the office, the fast one the
      // office before the district. Both are strings, so a swap would go unnoticed by the
      // formatter.
      return row.is_local ? fmt::format(fmt::runtime(texts::advice_medium_local), region, office, hours)
                          : fmt::format(fmt::runtime(texts::advice_medium_transfer), region, district, office, hours);
    default:
      return row.is_local ? fmt::format(fmt::runtime(texts::advice_slow_local), region, office, hours)
                          : fmt::format(fmt::runtime(texts::advice_slow_transfer), region, district, office, hours);
  }
}

RegionPriorityRow priority_row(const DestCatalogRow& first_destination, std::span<const RegionCoverageRow> coverage,
                               const logistics::WarehouseDistrictMap& districts) {
  RegionPriorityRow row{.region_id = first_destination.region_id,
                        .region_name = first_destination.region_name,
                        .region_fo = first_destination.federal_district};
  std::vector<const RegionCoverageRow*> ranked;
  for (const RegionCoverageRow& pair : coverage) {
    // Counts the rows of all the region's warehouses, not just those of the one chosen below.
    row.samples += pair.samples;
    ranked.push_back(&pair);
  }
  std::ranges::stable_sort(ranked, [](const auto* a, const auto* b) { return a->selection_rate > b->selection_rate; });
  // The highest selection rate wins, but a pair with 0 hours has no usable time and is passed
  // over: with rates 0.6 at 0 h and 0.4 at 30 h the second is chosen, giving the medium tier. When
  // no pair qualifies, the row keeps its defaults: no office, -1 hours and `no_data`.
  const auto best = std::ranges::find_if(ranked, [](const auto* pair) { return pair->avg_time2_hours > 0; });
  if (best != ranked.end()) {
    const RegionCoverageRow& chosen = **best;
    row.best_wh_id = chosen.wh_id;
    row.best_office_name = chosen.office_name;
    if (auto district = logistics::resolve_warehouse_district(districts, chosen.office_name)) {
      row.best_wh_fo = std::string{*district};
    }
    row.best_time2_hours = round_to(chosen.avg_time2_hours, 1);
    row.tier = tier_of(chosen.avg_time2_hours);
    // Locality needs both districts to be known. If either is missing the row counts as not local
    // and gets a transfer text, which names a placeholder district when the warehouse's is
    // unknown.
    row.is_local = row.region_fo && row.best_wh_fo && *row.region_fo == *row.best_wh_fo;
  }
  row.message = advice(row);
  return row;
}

}  // namespace

std::span<const std::string_view> enum_names(SpeedTier) {
  // Listed in the order of the enumerators of `SpeedTier`; a new tier needs its name at the same
  // position.
  static constexpr std::array<std::string_view, 4> names = {"fast", "medium", "slow", "no_data"};
  return names;
}

const json::RecordTable& RegionCoverageRow::json_table() {
  using namespace json::fields;
  using R = RegionCoverageRow;
  static const json::RecordTable table{"RegionCoverageRow", {
      field<&R::region_id>("region_id"),
      field<&R::region_name>("region_name"),
      field<&R::wh_id>("wh_id"),
      field<&R::office_name>("office_name"),
      field<&R::selection_rate>("selection_rate"),
      field<&R::avg_time1_days>("avg_time1_days"),
      field<&R::avg_time2_hours>("avg_time2_hours"),
      field<&R::samples>("samples"),
  }};
  return table;
}

const json::RecordTable& RegionPriorityRow::json_table() {
  using namespace json::fields;
  using R = RegionPriorityRow;
  static const json::RecordTable table{"RegionPriorityRow", {
      field<&R::region_id>("region_id"),
      field<&R::region_name>("region_name"),
      field<&R::region_fo>("region_fo", optional),
      field<&R::best_wh_id>("best_wh_id", optional),
      field<&R::best_office_name>("best_office_name", optional),
      field<&R::best_wh_fo>("best_wh_fo", optional),
      field<&R::best_time2_hours>("best_time2_hours"),
      field<&R::is_local>("is_local"),
      field<&R::tier>("tier"),
      field<&R::samples>("samples"),
      field<&R::message>("message"),
  }};
  return table;
}

std::vector<RegionCoverageRow> compute_region_coverage_rows(std::span<const SpeedSnapshotRow> snapshots,
                                                            std::span<const DestCatalogRow> catalogue,
                                                            const WarehouseIndex& warehouses) {
  // Holds pointers into `catalogue`, which must stay unchanged during the call. `emplace` keeps
  // the first row when a `dest_id` occurs twice.
  std::unordered_map<std::int64_t, const DestCatalogRow*> destinations;
  for (const DestCatalogRow& destination : catalogue) destinations.emplace(destination.dest_id, &destination);

  std::unordered_map<std::int32_t, std::string> region_names;
  std::vector<RegionWarehouseGroup> groups;
  // Maps a pair to its index in `groups`, not to a pointer, because the vector may move its
  // elements as it grows.
  std::map<std::pair<std::int32_t, std::int64_t>, std::size_t> group_of;
  for (const SpeedSnapshotRow& row : snapshots) {
    const auto destination = destinations.find(row.dest_id);
    // Skipped before any counting, so such rows do not add to the samples or lower a selection
    // rate.
    if (destination == destinations.end()) continue;
    const DestCatalogRow& region = *destination->second;
    region_names.try_emplace(region.region_id, region.region_name);
    // The current size is the index the new group will get from the `push_back` on the next line,
    // so the two must stay together. For a known pair `try_emplace` changes nothing and returns
    // the existing index.
    auto [at, added] = group_of.try_emplace({region.region_id, row.wh_id}, groups.size());
    if (added) groups.push_back(RegionWarehouseGroup{.region_id = region.region_id, .wh_id = row.wh_id});
    RegionWarehouseGroup& group = groups[at->second];
    ++group.rows;
    // Every row counts towards the rate's denominator, but only top choices feed the time
    // averages.
    if (row.is_top_choice) {
      ++group.top_choices;
      group.top_time1_days.push_back(row.time1_days);
      group.top_time2_hours.push_back(row.time2_hours);
    }
  }
  std::vector<RegionCoverageRow> rows;
  rows.reserve(groups.size());
  for (const RegionWarehouseGroup& group : groups) {
    // The lookup finds an entry each time, since a region's name is stored before its first group
    // is made.
    rows.push_back(region_coverage_row(group, warehouses, region_names[group.region_id]));
  }
  // `compute_region_priority` depends on this order: equal region ids must lie next to each other.
  std::ranges::stable_sort(rows, [](const RegionCoverageRow& a, const RegionCoverageRow& b) {
    if (a.region_id != b.region_id) return a.region_id < b.region_id;
    return a.selection_rate > b.selection_rate;
  });
  return rows;
}

// Condenses one group into its averages. With 3 rows, 2 of them top choices at 20 and 31 hours,
// the rate is 0.667, the mean 25.5 hours and the samples 3. The check for 0 rows guards the
// division for other callers, as the groups built above hold at least one row.
RegionCoverageRow region_coverage_row(const RegionWarehouseGroup& group, const WarehouseIndex& warehouses,
                                      std::string region_name) {
  const auto warehouse = warehouses.find(group.wh_id);
  return RegionCoverageRow{
      .region_id = group.region_id,
      .region_name = std::move(region_name),
      .wh_id = group.wh_id,
      .office_name = warehouse != warehouses.end() ? warehouse->second.office_name : std::string{},
      .selection_rate = group.rows == 0 ? 0 : round_to(static_cast<double>(group.top_choices) / group.rows, 3),
      .avg_time1_days = round_to(mean_of(group.top_time1_days), 2),
      .avg_time2_hours = round_to(mean_of(group.top_time2_hours), 1),
      .samples = group.rows,
  };
}

std::vector<RegionPriorityRow> compute_region_priority(std::span<const SpeedSnapshotRow> snapshots,
                                                       std::span<const DestCatalogRow> catalogue,
                                                       const WarehouseIndex& warehouses,
                                                       const logistics::WarehouseDistrictMap& districts) {
  // Each region's first catalogue row (its lowest dest_id), by ascending region_id.
  std::map<std::int32_t, const DestCatalogRow*> regions;
  // The regions come from the catalogue and not from the snapshots, so a region without any
  // snapshot row still gets its line, with 0 samples.
  for (const DestCatalogRow& destination : catalogue) {
    auto [at, added] = regions.try_emplace(destination.region_id, &destination);
    if (!added && destination.dest_id < at->second->dest_id) at->second = &destination;
  }
  const std::vector<RegionCoverageRow> coverage = compute_region_coverage_rows(snapshots, catalogue, warehouses);
  std::vector<RegionPriorityRow> rows;
  for (const auto& [region_id, first_destination] : regions) {
    // Cuts out the region's block of the sorted coverage rows. For a region without rows both
    // searches end at `coverage.end()`, which gives an empty span and so a `no_data` row.
    const auto first = std::ranges::find_if(coverage, [&](const auto& row) { return row.region_id == region_id; });
    const auto last = std::find_if(first, coverage.end(), [&](const auto& row) { return row.region_id != region_id; });
    rows.push_back(priority_row(*first_destination, std::span(first, last), districts));
  }
  // Slow regions at 90 and 80 hours come before a medium one at 40 and a fast one at 12. Regions
  // without data all hold -1 hours, so they tie and stay in ascending `region_id` order, which the
  // stable sort keeps from the map.
  std::ranges::stable_sort(rows, [](const RegionPriorityRow& a, const RegionPriorityRow& b) {
    if (tier_rank(a.tier) != tier_rank(b.tier)) return tier_rank(a.tier) < tier_rank(b.tier);
    return a.best_time2_hours > b.best_time2_hours;
  });
  return rows;
}

}  // namespace quillon::wb_public
