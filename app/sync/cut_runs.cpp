/*
 * Closes sync log rows still marked running, as cancelled when the application stops and as an
 * error at the next start.
 */
#include "app/sync/cut_runs.h"

#include "app/sync/store/sync_log.h"
#include "app/sync/texts.h"
#include "core/console.h"

namespace quillon::sync {

void stop_runs(app::AppState& state, runtime::Runtime& runtime) {
  // The flags go up before shutdown() waits for the tasks; set afterwards, they would leave
  // waiting runs to use up the grace period.
  state.app_stop->set();
  state.sync_cancel->set();
  state.office_sync_cancel->set();
  state.speed_refresh_cancel->set();
  (void)runtime.shutdown(stop_grace);
  if (!state.db) return;
  if (auto closed = close_running_sync_logs(*state.db, "cancelled", app::sync_texts::stopped_log_message); !closed) {
    console::err_line("[sync] " + closed.error().message);
  }
}

std::expected<void, std::string> close_cut_runs(db::Database& database) {
  auto closed = close_running_sync_logs(database, "error", app::sync_texts::cut_short_log_message);
  if (!closed) return std::unexpected(closed.error().message);
  return {};
}

}  // namespace quillon::sync
