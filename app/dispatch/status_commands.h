#pragma once
// The two commands the dispatcher answers itself: the status poll and the cancel request.

#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"

namespace quillon::app {

// A copy of the status record, taken under its lock and written after it is released, with the
// progress of the kept metric sums' background work.
AppStatus get_status(AppState& state);

// Asks a running synchronisation and a running stock-by-office run, each through its own flag, to
// stop (they notice at their next test) and says so in the log once; does nothing while neither
// runs. Does not wait for them to end.
void cancel_sync(AppState& state, const webview::AppHandle& app);

}  // namespace quillon::app
