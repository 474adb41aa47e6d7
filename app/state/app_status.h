#pragma once
// The status record that the interface polls every second through `get_status`.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/state/cabinet_rewrite.h"
#include "core/json/fwd.h"

namespace quillon::app {

struct AppStatus {
  bool google_connected = false;
  bool wildberries_connected = false;
  std::optional<std::string> last_sync;  // "%Y-%m-%d %H:%M:%S"
  std::string message;
  bool is_syncing = false;
  std::optional<std::string> wb_seller_name;
  std::optional<std::string> wb_token_last_validated;  // "%Y-%m-%d %H:%M:%S", UTC
  // The token categories the cabinet's runs found missing (app/token/missing_categories.h); left out
  // of the record when there are none.
  std::vector<std::string> wb_missing_categories;
  // The step that deletes or replaces the cabinet's rows while it works (cabinet_rewrite_guard.h).
  // Tested and set together with `is_syncing` and `cabinet_writers` under the one status lock, so
  // that such a step excludes a synchronisation (app/sync/run_guard.h) and every other run that
  // writes the cabinet's tables. Not part of the record the interface reads.
  std::optional<CabinetRewrite> cabinet_rewrite;
  // The runs beside the synchronisations that write the cabinet's tables, counted by
  // app/state/cabinet_write_guard.h. Not part of the record either.
  std::uint32_t cabinet_writers = 0;
  // Set while the profit and loss is recomputed after a change of cost prices
  // (cabinet_recompute_guard.h), which a step that rewrites the cabinet's rows does not begin under;
  // and the recompute that waits for such a step's end, started by its guard. Not part of the
  // record either.
  bool pnl_recomputing = false;
  std::function<void()> after_rewrite;
  // The cabinet wipes so far: what was computed of an earlier cabinet (today's live view in
  // AppState::realtime_cache) is never answered for a later one. Not part of the record.
  std::uint64_t cabinet_wipes = 0;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::app
