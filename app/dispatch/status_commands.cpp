/*
 * Answers the status poll from a copied record and turns a cancel request into flags for the runs
 * in progress.
 */
#include "app/dispatch/status_commands.h"

#include "app/events/log_lines.h"

namespace quillon::app {

AppStatus get_status(AppState& state) {
  AppStatus status = state.app_status.copy();
  // Set on the copy, so the shared record is not changed by a poll.
  status.metric_sums = state.sums_keeping->progress();
  return status;
}

void cancel_sync(AppState& state, const webview::AppHandle& app) {
  const bool syncing = state.app_status.with([](const AppStatus& status) { return status.is_syncing; });
  // Read once, so the early return and the flag set below agree.
  const bool office_run = state.office_sync_active->load();
  if (!syncing && !office_run) return;
  if (syncing) state.sync_cancel->set();
  if (office_run) state.office_sync_cancel->set();
  emit_log_warning(app, "Получен запрос на отмену синхронизации, завершаем текущую операцию...");
}

}  // namespace quillon::app
