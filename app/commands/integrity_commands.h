#pragma once
// The integrity check of the live database: SQLite's own check of the file, then, when the file is
// sound, the sums kept of the metric rows against the rows they sum
// (app/analytics/store/metric_sums/sums_check.h), both in one read on a connection of the check's
// own: the database is not held meanwhile, only its file kept from being replaced. Sums that differ
// are one error of the report, in Russian with the first cells that differ, and are no longer used:
// the dashboards sum the rows while the sums are built again in the background
// (app/state/sums_keeping.h).

#include <expected>
#include <string>

#include "app/state/app_state.h"
#include "vault/integrity.h"

namespace quillon::app {

std::expected<vault::IntegrityReport, std::string> check_vault_integrity(AppState& state);

}  // namespace quillon::app
