#pragma once
// The three commands of the warehouse-speed refresh, on seller 1. Starting refuses while the cabinet
// wipe works (app/state/cabinet_write_guard.h; the task then holds that guard to its end) and while
// the slot holds a run (or a claim), checks that there are SKUs and destinations, claims the slot
// with the marker 0 in the same hold as the test, clears the cancel flag and spawns the refresh
// task; the run's id reaches the page with its events. Cancelling only raises the flag, which the
// run reads before each request and after each chunk.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/state/app_state.h"
#include "app/wb_public/store/speed_tables.h"
#include "core/json/fwd.h"
#include "core/time/cancel_flag.h"
#include "platform/webview/app_handle.h"

namespace quillon::wb_public {

struct SpeedRefreshStarted {
  std::int64_t refresh_id = 0;  // always 0: the run row does not exist yet
  std::int32_t skus_total = 0;
  std::int32_t dests_total = 0;
  std::uint64_t estimated_total_steps = 0;  // destinations × chunks of 100 SKUs

  static const json::RecordTable& json_table();
};

// The empty slot and the lowered flag that start-up puts into AppState.
std::pair<std::shared_ptr<app::SpeedRefreshSlot>, std::shared_ptr<time::CancelFlag>> new_speed_refresh_handles();

std::expected<SpeedRefreshStarted, std::string> start_warehouse_speed_refresh(app::AppState& state,
                                                                              const webview::AppHandle& app);
void cancel_warehouse_speed_refresh(app::AppState& state);
// The newest `limit` (10 when none) runs, or "Ошибка чтения списка refresh'ов: " and the storage error.
std::expected<std::vector<SpeedRefreshRow>, std::string> list_warehouse_speed_refreshes(
    std::optional<std::uint32_t> limit, app::AppState& state);

}  // namespace quillon::wb_public
