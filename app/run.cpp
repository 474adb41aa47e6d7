#include "app/run.h"

#include <thread>

#include <fmt/format.h>

#include "app/analytics/pnl/pnl_recompute.h"
#include "app/app_context.h"
#include "app/dispatch/invoke_handler.h"
#include "app/initial_status.h"
#include "app/request_pacing.h"
#include "app/responses/answer_sender.h"
#include "app/responses/queue_building.h"
#include "app/shell_start.h"
#include "app/startup/metric_sums_keeper.h"
#include "app/sync/cut_runs.h"
#include "app/sync/store/sync_log.h"
#include "core/console.h"
#include "platform/webview/embedded_assets.h"
#include "vault/startup_log.h"
#include "vault/vault_layout.h"

namespace quillon::app {

namespace {

// A database error, no successful run or an empty finish time all start without a last sync.
std::optional<std::string> last_successful_sync(db::Database& database) {
  auto finished = sync::read_last_sync(database);
  if (!finished || !*finished || (*finished)->empty()) return std::nullopt;
  return std::move(*finished);
}

}  // namespace

void append_startup_line(VaultStartup& startup) {
  vault::StartupLogEntry entry =
      startup.recovery ? vault::finish_startup_record_failed(startup.recorder, startup.recovery->failed_step,
                                                             debug_text(startup.recovery->reason), true)
                       : vault::finish_startup_record(startup.recorder);
  if (auto appended = vault::append_startup_log(vault::startup_log_path(startup.vault_root), entry); !appended) {
    console::err_line("[Vault] Failed to write startup log: " + appended.error().message());
  }
}

std::shared_ptr<AppState> build_app_state(VaultStartup startup, AppStatus status) {
  auto state = std::make_shared<AppState>();
  state->vault_root = std::move(startup.vault_root);
  state->vault_id = std::move(startup.vault_id);
  state->vault_lock = std::move(startup.lock);
  if (startup.recovery) state->recovery = std::make_shared<const RecoveryInfo>(std::move(*startup.recovery));
  state->db = std::move(startup.db);
  state->request_pacing = build_request_pacing();
  state->app_status.replace(std::move(status));
  return state;
}

int run(const CommandLine& line) {
  VaultStartup startup = start_vault(APP_VERSION);
  if (startup.recovery) {
    console::err_line(fmt::format("[Vault] Starting in RECOVERY mode — DB stage '{}' failed. UI will route to /recovery.",
                                  startup.recovery->failed_step));
  }
  // Before any run can store reviews: the answer queue takes the unanswered ones.
  responses::fill_unanswered_reviews_slot();
  AppStatus status = initial_status(last_successful_sync(*startup.db));
  append_startup_line(startup);
  // Before anything can post: what the last process left "sending" is settled, sending on or off.
  if (!startup.recovery) {
    if (auto settled = responses::settle_interrupted_sends(*startup.db, 1); !settled) {
      console::err_line("[response_engine] " + settled.error());
    }
  }
  // Before any run can start: the runs that the last process's end cut short are closed.
  if (!startup.recovery) {
    if (auto closed = sync::close_cut_runs(*startup.db); !closed) console::err_line("[sync] " + closed.error());
  }
  std::shared_ptr<AppState> state = build_app_state(std::move(startup), std::move(status));

  const AppContext context = build_app_context_or_stop(webview::embedded_asset_table());
  return run_shell(
      context, line, [](const runtime::Spawner&) { return webview::InvokeHandler(invoke_handler); },
      [state](webview::ShellBuilder& builder) {
        // The answer sender runs its passes as long as the shell does; a stop ends the runs first.
        builder.manage(state)
            .setup([state](const webview::AppHandle& app) -> std::expected<void, std::string> {
              if (app.spawner) {
                std::thread(responses::response_sender_loop, std::weak_ptr<const webview::StateRegistry>(app.states),
                            app.spawner)
                    .detach();
              }
              // A recompute of the profit that the last process did not finish goes on in the background,
              // and so does the build or check of the kept metric sums.
              if (!state->recovery) {
                analytics::resume_kept_pnl_recompute(*state, app);
                start_metric_sums_keeper(*state, app);
              }
              return {};
            })
            .on_stop([state](runtime::Runtime& runtime) { sync::stop_runs(*state, runtime); });
      });
}

}  // namespace quillon::app
