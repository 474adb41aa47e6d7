#pragma once
// One reputation run, shared by the command and the reputation pass of the interval
// synchronisation: unanswered reviews, answered reviews of the last 30 days, unanswered questions,
// answered questions of the last 30 days, each followed by a pause of one second on the core clock,
// then the seller rating. Its clock values are read once at its start: the sync time every row and
// notification carries (UTC, "+00:00"), the day of the rating history, and the answered lists'
// window of whole UTC days (the 30 before the start's day and that day to its end), the same for
// every run of a day. A failed download costs only its list (one warning, also logged). A run cannot be
// cancelled, may overlap another, and leaves the sync status alone. Each caller logs its own
// closing line and sends its own alert event.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "app/db/database.h"
#include "app/reputation/sync_result.h"
#include "market/wb/wildberries_adapter.h"
#include "platform/webview/app_handle.h"

namespace quillon::reputation {

// Logs each pass's lines, the rating line and "✅ Reputation sync завершён за {}с — …" through `app`.
ReputationSyncResult run_reputation_sync(db::Database& database, const std::filesystem::path& vault_root,
                                         const webview::AppHandle& app, const market::WildberriesAdapter& client,
                                         std::string_view token, std::int64_t seller_id);

// "reputation_critical_alerts_created" {count, source} for a run that stored critical
// notifications; nothing otherwise. A refused emit is ignored.
void emit_critical_alerts(const webview::AppHandle& app, const ReputationSyncResult& result,
                          std::string_view source);

}  // namespace quillon::reputation
