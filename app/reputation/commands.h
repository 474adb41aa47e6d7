#pragma once
// The command behind the reputation tab's refresh: the first seller's "wildberries" token, a fresh
// client, one reputation run, its closing line and the "manual_sync" alert event. Only a start
// while the cabinet wipe works (app/state/cabinet_write_guard.h) or a missing profile, token or
// client ends it with an error text, before any request; once the run has started every failure is
// a warning inside the answer. It takes no run lock and leaves the sync status alone.

#include <expected>
#include <string>

#include "app/reputation/sync_result.h"
#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"

namespace quillon::reputation {

std::expected<ReputationSyncResult, std::string> sync_reputation_now(app::AppState& state,
                                                                     const webview::AppHandle& app);

}  // namespace quillon::reputation
