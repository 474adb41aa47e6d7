#pragma once
// The row counts an open left owed (app/db/owed_row_counts.h), then the kept metric sums
// (metric_sums_start.h), made whole on the application's runtime while the window is open: installed
// as the run of the state's SumsKeeping (app/state/sums_keeping.h) and asked for at once, so that a
// vault without them, or with sums that differ from the rows, has them whole a while after its start
// without delaying it. The pages read the rows meanwhile.
//
// Each step of the work is kept as the state's progress, which `get_status` shows; a failure is
// kept so too, with a line on standard error, and is tried again at the next start or request.
// The application's stop ends the work between two steps, and a build cut so goes on at the next
// start.

#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"

namespace quillon::app {

void start_metric_sums_keeper(AppState& state, const webview::AppHandle& app);

}  // namespace quillon::app
