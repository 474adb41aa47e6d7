#pragma once
// The speed figures of one refresh run per warehouse: mean and median assembly days and delivery
// hours, the stock and destinations seen, how often the marketplace picked the warehouse, and a
// priority advice from 1 to 10. Pure: it reads only what it is given and cannot fail. Figures are
// rounded (halves away from zero) from the unrounded values; warehouses come out of the grouping in
// the order they first appear, so the stable sort gives the same list every run.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/logistics/districts.h"
#include "app/wb_public/store/speed_tables.h"
#include "core/json/fwd.h"

namespace quillon::wb_public {

// `wh_id` → the warehouse's row of `wb_stores_data`.
using WarehouseIndex = std::unordered_map<std::int64_t, WbStoreRow>;

struct WarehouseSpeedRow {
  std::int64_t wh_id = 0;
  std::string office_name;   // empty for a warehouse missing from `wb_stores_data`
  std::string display_name;  // likewise
  std::optional<std::string> federal_district;
  double avg_time1_days = 0;
  double median_time1_days = 0;
  double avg_time2_hours = 0;
  double median_time2_hours = 0;
  double combined_delivery_hours = 0;
  std::uint64_t total_qty = 0;
  std::uint32_t coverage_dests = 0;
  std::uint32_t top_choice_count = 0;
  double top_choice_rate = 0;
  std::uint8_t recommended_priority = 1;
  bool is_unknown = false;

  static const json::RecordTable& json_table();
};

// What one warehouse's snapshot rows add up to.
struct WarehouseGroup {
  std::int64_t wh_id = 0;
  std::vector<std::uint32_t> time1_days;
  std::vector<std::uint32_t> time2_hours;
  std::unordered_set<std::int64_t> dest_ids;
  std::uint64_t qty = 0;
  std::uint32_t top_choice_count = 0;
};

// Sorted by `recommended_priority` descending, then rounded `avg_time1_days` ascending.
std::vector<WarehouseSpeedRow> compute_warehouse_speed_rows(std::span<const SpeedSnapshotRow> snapshots,
                                                            const WarehouseIndex& warehouses,
                                                            const logistics::WarehouseDistrictMap& districts);

WarehouseSpeedRow warehouse_speed_row(const WarehouseGroup& group, const WarehouseIndex& warehouses,
                                      const logistics::WarehouseDistrictMap& districts);

// The values summed in 64 bits over their count; 0 for none.
double mean_of(std::span<const std::uint32_t> values);
// 0 for none; the middle value, or the mean of the two middle values.
double median_of(std::span<const std::uint32_t> values);

// The JSON array of texts in `warnings_json`; an empty list for none or anything else.
std::vector<std::string> parse_refresh_warnings(const std::optional<std::string>& warnings_json);

}  // namespace quillon::wb_public
