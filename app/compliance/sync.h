#pragma once
// The compliance synchronisation of a period: measurement penalties, warehouse measurements and
// deductions (the Iso pair, paged), goods-labelling fines (the Ymd pair) and anti-fraud orders (no
// date), in that order, each kept, stored and announced by its store step. The measurements follow
// the penalties as soon as their shared method's limit allows (the client's bucket of it waits);
// the later steps follow 70 seconds apart, a wait of the client. The client's stop (the
// application's for the command, the run's cancel for the pass of an interval synchronisation)
// ends its waits, and every request after it fails at once, as a failed download does: it costs
// only its step (a warning, no `fetched` entry), and the run goes on to its end at once. It never
// holds the Database lock across a request or a pause.
//
// `run_compliance_sync` is shared by the command and the compliance pass of the interval
// synchronisation; each logs its own closing lines and sends its own alert event.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "app/compliance/sync_result.h"
#include "app/db/database.h"
#include "app/state/app_state.h"
#include "market/wb/wildberries_adapter.h"
#include "platform/webview/app_handle.h"

namespace quillon::compliance {

struct CompliancePeriod {
  std::string_view from_iso;
  std::string_view to_iso;
  std::string_view from_ymd;
  std::string_view to_ymd;
};

// Logs the step lines and "✅ Compliance sync завершён за {}с — …" through `app`.
ComplianceSyncResult run_compliance_sync(db::Database& database, const std::filesystem::path& root,
                                         const market::WildberriesAdapter& adapter, std::string_view token,
                                         const CompliancePeriod& period, const webview::AppHandle& app);

// What the command does with a finished run while it still holds the guard of the cabinet's writes.
using AfterComplianceRun = std::function<void(const ComplianceSyncResult&)>;

// The command: the first seller's "wildberries" token, a fresh client, one run, `after_run`, its
// closing line and the "manual_sync" alert event; the records the run left out are its last
// warning. Takes no run lock and leaves the sync status alone; refused while the cabinet wipe works
// (app/state/cabinet_write_guard.h).
std::expected<ComplianceSyncResult, std::string> sync_compliance_now(std::string date_from_iso,
                                                                     std::string date_to_iso,
                                                                     std::string date_from_ymd,
                                                                     std::string date_to_ymd, app::AppState& state,
                                                                     const webview::AppHandle& app,
                                                                     const AfterComplianceRun& after_run = {});

// The alert event of a run that stored critical notifications; none otherwise. A refused emit is
// ignored.
void emit_critical_alerts(const webview::AppHandle& app, const ComplianceSyncResult& result,
                          std::string_view source);

// The run's seconds as its lines show them: `elapsed_ms` / 1000.
std::string elapsed_seconds(const ComplianceSyncResult& result);

}  // namespace quillon::compliance
