#pragma once
// The two commands the dispatcher answers itself: the status poll and the cancel request.

#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"

namespace quillon::app {

// A copy of the status record, taken under its lock and written after it is released.
AppStatus get_status(AppState& state);

// Asks a running synchronisation to stop (it notices at its next test) and says so in the log; does
// nothing while none runs. Does not wait for the synchronisation to end.
void cancel_sync(AppState& state, const webview::AppHandle& app);

}  // namespace quillon::app
