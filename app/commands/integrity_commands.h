#pragma once
// The integrity check of the live database: SQLite's own check of the file, then, when the file is
// sound, the sums kept of the metric rows against the rows they sum
// (app/analytics/store/metric_sums/sums_check.h). Sums that differ are one error of the report, in
// Russian with the first cells that differ, and are no longer used: the dashboards sum the rows
// while the sums are built again in the background (app/state/sums_keeping.h). Both checks read the vault's file through a
// read-only connection of their own, in one read transaction, so that the application's
// connection stays free for every other operation while they run (only forgetting sums that differ
// takes its lock); a database held in memory is checked on the shared connection, under its lock.

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"
#include "vault/integrity.h"

namespace quillon::app {

// Told as each check begins: "file", then "sums" (only when the file is sound).
using IntegrityStage = std::function<void(std::string_view stage)>;

std::expected<vault::IntegrityReport, std::string> check_vault_integrity(AppState& state,
                                                                         const IntegrityStage& stage = {});

// The command: each stage told to the pages as the event `integrity_check_progress` ({"stage": …}).
std::expected<vault::IntegrityReport, std::string> vault_integrity_check(AppState& state, const webview::AppHandle& app);

}  // namespace quillon::app
