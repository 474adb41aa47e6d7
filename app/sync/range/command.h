#pragma once
// The command `sync_data_range`: one run of the interval synchronisation over dateFrom .. dateTo
// (both "%Y-%m-%d", ending yesterday at the latest), on its own task. The refusals (a malformed
// date, a wrong order, a range that reaches today, a run already going on, no marketplace
// connection) change nothing. A started run holds the synchronisations' guard, clears the cancel
// flag, opens a `sync_log` row and downloads the finance report in the background while it loads
// advertising, the day loop and the report chunks; it answers "OK", "PARTIAL: <what it lost>" (a
// run that did not get every set it asked for, closed as 'partial': run_end.h) or "CANCELLED". The
// "OK" and partial messages, reply and row alike, name the categories the token was found to lack:
// "OK. Токен без доступа к категориям: «Продвижение»".
//
// A run that fails after its start (the sync log, the client, the token, the collected metrics'
// write, an exception, a token the marketplace refused, or nothing fetched at all) closes its row as
// 'error', sets the status to "❌ Ошибка: <text>" without stamping `last_sync`, stops the background
// download without waiting for it (when it still runs), and answers the text. A refused token also
// shows the cabinet as not connected; the run stops asking at the step that met it.

#include <expected>
#include <optional>
#include <string>

#include "app/state/app_state.h"
#include "app/sync/range/options.h"
#include "platform/webview/app_handle.h"

namespace quillon::sync {

std::expected<std::string, std::string> sync_data_range(std::string date_from, std::string date_to,
                                                        std::optional<SyncRangeOptions> options, app::AppState& state,
                                                        const webview::AppHandle& app);

}  // namespace quillon::sync
