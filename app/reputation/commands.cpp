/*
 * Runs one reputation sync on request and reports it in the log and as an alert event. The checks
 * come first and return an error text; after them the run's result is returned whatever warnings
 * it holds.
 */
#include "app/reputation/commands.h"

#include "app/events/log_lines.h"
#include "app/events/run_lines.h"
#include "app/reputation/run.h"
#include "app/reputation/texts.h"
#include "app/state/cabinet_write_guard.h"
#include "app/token/token.h"
#include "app/wb_client.h"

namespace quillon::reputation {
namespace {

constexpr std::int64_t run_seller = 1;

}  // namespace

std::expected<ReputationSyncResult, std::string> sync_reputation_now(app::AppState& state,
                                                                     const webview::AppHandle& app) {
  // Kept in a local until the function returns, so it spans the run and its reporting.
  const auto writing = app::CabinetWriteGuard::begin(state);
  if (!writing) return std::unexpected(writing.error());
  app::emit_log_info(app, texts::sync_starting);
  auto token = app::require_wb_token();
  if (!token) return std::unexpected(std::move(token.error()));
  auto client = create_wb_adapter(state.app_stop.get());
  if (!client) return std::unexpected(std::move(client.error()));
  // Only a state built without a vault (the dispatcher's own tests) lacks the database.
  if (!state.db) return std::unexpected(std::string{texts::no_database});
  ReputationSyncResult result = run_reputation_sync(*state.db, state.vault_root, app, *client, *token, run_seller);
  // What the run left out joins the warnings before the outcome is logged, so that the log call
  // and the caller get the same list.
  for (std::string& line : result.left_out.lines()) result.warnings.push_back(std::move(line));
  app::log_command_run_outcome(app, result, texts::command_with_warnings, texts::command_succeeded);
  emit_critical_alerts(app, result, "manual_sync");
  return result;
}

}  // namespace quillon::reputation
