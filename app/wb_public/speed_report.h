#pragma once
// The warehouse speed report of one refresh run (the newest of seller 1 unless an id is given):
// the run's row, the per-warehouse speed rows, the region × warehouse coverage (`priority_map`), the
// per-region advice (`region_coverage`) and the run's warnings. Six separate reads, each under the
// lock; a running, failed or cancelled run is reported from the snapshots it has stored so far.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/state/app_state.h"
#include "app/wb_public/priority_engine.h"
#include "app/wb_public/speed_engine.h"
#include "app/wb_public/store/speed_tables.h"
#include "core/json/fwd.h"

namespace quillon::wb_public {

struct WarehouseSpeedReport {
  SpeedRefreshRow refresh;
  std::vector<WarehouseSpeedRow> per_warehouse;
  std::vector<RegionCoverageRow> priority_map;
  std::vector<RegionPriorityRow> region_coverage;
  std::vector<std::string> warnings;

  static const json::RecordTable& json_table();
};

// None when there is no such run; a failed read answers its step's prefix and the storage error.
std::expected<std::optional<WarehouseSpeedReport>, std::string> get_warehouse_speed_report_v2(
    std::optional<std::int64_t> refresh_id, app::AppState& state);

}  // namespace quillon::wb_public
