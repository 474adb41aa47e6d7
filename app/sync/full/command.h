#pragma once
// The command `sync_data`: one full synchronisation of local yesterday (`loadSizes` also loads the
// stock by size and office). Its start line comes before the refusals (a run already going on, no
// marketplace connection), which change nothing. A started run holds the synchronisations' guard,
// clears the cancel flag, opens a `sync_log` row without dates and runs to its end; the flag is read
// once afterwards. The row closes as 'success' "OK", 'partial' (a run that did not get every set it
// asked for; the reply "PARTIAL: <what it lost>", run_end.h), 'cancelled' "Отменено пользователем"
// (the reply is still "OK") or 'error' with the failure's text, which is also the reply; an
// exception is such a failure, and so are a token the marketplace refused (the cabinet then shows as
// not connected) and a run whose requests all failed (nothing fetched): its status shows the failure
// and `last_sync` stays. The "OK" and partial messages, reply and row alike, name the categories the
// token was found to lack (run_end.h).

#include <expected>
#include <string>

#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"

namespace quillon::sync {

std::expected<std::string, std::string> sync_data(bool load_sizes, app::AppState& state, const webview::AppHandle& app);

}  // namespace quillon::sync
