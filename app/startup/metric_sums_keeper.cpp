/*
 * Gives the state's SumsKeeping one run to do in the background: settle the owed row counts, then
 * build or mend the metric sums, passing on progress from both. The run is installed first and
 * requested after. A failed step reports itself and ends the run, so finished() is reached when
 * both parts went through.
 */
#include "app/startup/metric_sums_keeper.h"

#include "app/db/owed_row_counts.h"
#include "app/startup/metric_sums_start.h"
#include "core/console.h"

namespace quillon::app {

void start_metric_sums_keeper(AppState& state, const webview::AppHandle& app) {
  if (!app.spawner) return;
  // Weak, so that the run handed to SumsKeeping does not itself keep that object alive; if it is
  // gone when the work begins, the run returns untouched.
  std::weak_ptr<SumsKeeping> keeping = state.sums_keeping;
  auto run = [database = state.db, stop = state.app_stop, keeping] {
    const auto kept = keeping.lock();
    if (!kept) return;
    const auto counted = db::count_owed_rows(
        *database,
        [&](std::int64_t parts, std::int64_t total) { kept->report({.state = "building", .done = parts, .total = total}); },
        stop.get());
    if (!counted) {
      console::err_line("[Vault] Kept row counts: " + counted.error().message);
      return kept->report({.state = "failed", .error = counted.error().message});
    }
    if (!*counted) return;
    const MetricSumsStart done = keep_metric_sums_at_start(
        *database,
        [&](std::string_view phase, std::int64_t steps, std::int64_t total) {
          kept->report({.state = std::string(phase), .done = steps, .total = total});
        },
        stop.get());
    if (done.error) {
      console::err_line("[Vault] Kept metric sums: " + *done.error);
      return kept->report({.state = "failed", .error = done.error});
    }
    kept->finished();
  };
  state.sums_keeping->install([spawner = app.spawner](std::function<void()> work) { spawner(std::move(work)); },
                              std::move(run));
  state.sums_keeping->request();
}

}  // namespace quillon::app
