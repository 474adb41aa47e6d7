#pragma once
// What one run of the interval synchronisation carries from stretch to stretch: the arguments as
// given, what a single day asks of its passes, the parsed range and the finance period, the
// sync-log row, the run's one client and token (its passes' too, so that a cancel ends each of
// their waits and requests as the application's stop does), the plans of the range, what the run
// has seen fetched (for the end of a run that got nothing) and what it lost, records left out for
// lacking their key among it.
// It lives on the run's own task and is dropped with it; nothing of it stays in AppState.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/state/app_state.h"
#include "app/sync/range/finance_period.h"
#include "app/sync/range/pass_record.h"
#include "app/sync_contract/run_losses.h"
#include "core/time/cancel_flag.h"
#include "market/wb/sync/wb_sync_data.h"
#include "market/wb/wildberries_adapter.h"
#include "platform/webview/app_handle.h"

namespace quillon::db {
class Database;
}  // namespace quillon::db

namespace quillon::sync {

struct RangeRun {
  app::AppState& state;
  const webview::AppHandle& app;
  std::string date_from;  // the argument texts, unchanged
  std::string date_to;
  bool single_day = false;  // the two texts are byte for byte the same
  RunPassRecord passes;  // what a single day asks of its passes
  app::DaySpan range;
  app::DaySpan finance;
  std::int64_t sync_log_id = 0;
  market::WildberriesAdapter adapter;
  std::string token;
  std::vector<market::SyncPlanValue> plans;

  // What the day loop saw: days fetched, and days whose funnel or whose stocks request came back.
  std::size_t days_fetched = 0;
  std::size_t days_with_funnel = 0;
  std::size_t days_with_stocks = 0;
  // The chunks that came back: campaign statistics, paid storage, acceptance and actual spend.
  std::size_t chunks_fetched = 0;
  app::RunLosses losses;

  bool cancelled() const { return state.sync_cancel->is_set(); }
  db::Database& database() const { return *state.db; }
};

}  // namespace quillon::sync
