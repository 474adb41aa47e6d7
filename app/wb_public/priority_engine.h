#pragma once
// The regional views of one refresh run: per region and warehouse how often the marketplace picked
// the warehouse and how fast it delivered (coverage rows), and per catalogue region the best
// warehouse, its speed tier, whether it lies in the region's own district, and one advice line.
// Pure: reads only what it is given, cannot fail. Pairs are kept in the order they first appear,
// so the stable sorts give the same lists every run.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logistics/districts.h"
#include "app/wb_public/speed_engine.h"
#include "app/wb_public/store/speed_tables.h"
#include "core/json/fwd.h"

namespace quillon::wb_public {

enum class SpeedTier { fast, medium, slow, no_data };
std::span<const std::string_view> enum_names(SpeedTier);

struct RegionCoverageRow {
  std::int32_t region_id = 0;
  std::string region_name;
  std::int64_t wh_id = 0;
  std::string office_name;  // empty for a warehouse missing from `wb_stores_data`
  double selection_rate = 0;
  double avg_time1_days = 0;   // of the top-choice rows; 0 without any
  double avg_time2_hours = 0;  // likewise
  std::uint32_t samples = 0;

  static const json::RecordTable& json_table();
};

struct RegionPriorityRow {
  std::int32_t region_id = 0;
  std::string region_name;
  std::optional<std::string> region_fo;
  std::optional<std::int64_t> best_wh_id;
  std::optional<std::string> best_office_name;
  std::optional<std::string> best_wh_fo;
  double best_time2_hours = -1.0;
  bool is_local = false;
  SpeedTier tier = SpeedTier::no_data;
  std::uint32_t samples = 0;
  std::string message;

  static const json::RecordTable& json_table();
};

// What one (region, warehouse) pair's snapshot rows add up to.
struct RegionWarehouseGroup {
  std::int32_t region_id = 0;
  std::int64_t wh_id = 0;
  std::uint32_t rows = 0;
  std::uint32_t top_choices = 0;
  std::vector<std::uint32_t> top_time1_days;
  std::vector<std::uint32_t> top_time2_hours;
};

// By `region_id` ascending, then `selection_rate` descending; rows of destinations missing from the
// catalogue are left out.
std::vector<RegionCoverageRow> compute_region_coverage_rows(std::span<const SpeedSnapshotRow> snapshots,
                                                            std::span<const DestCatalogRow> catalogue,
                                                            const WarehouseIndex& warehouses);

RegionCoverageRow region_coverage_row(const RegionWarehouseGroup& group, const WarehouseIndex& warehouses,
                                      std::string region_name);

// One row per catalogue region: the slow ones first, then medium, fast and those without data;
// within a tier the slower first.
std::vector<RegionPriorityRow> compute_region_priority(std::span<const SpeedSnapshotRow> snapshots,
                                                       std::span<const DestCatalogRow> catalogue,
                                                       const WarehouseIndex& warehouses,
                                                       const logistics::WarehouseDistrictMap& districts);

}  // namespace quillon::wb_public
