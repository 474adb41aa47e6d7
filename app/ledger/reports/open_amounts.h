#pragma once
// The open amounts as of a day: every "pending" or "planned" income and expense, grouped by
// direction and counterparty and aged by its due date (`expected_date`, else `date`). Read-only,
// one statement under the Database lock (the caller must not hold it); a failing statement or row
// ends the report with that error, a poisoned lock with "db mutex poisoned".
//
// Ageing, with d = as-of day − due day: "overdue" when d ≥ 1, "due_7d" when d ≥ −7, "due_30d" when
// d ≥ −30, else "later"; a due date that is not "%Y-%m-%d" is "due_7d" with d = 0. Open transfers
// and taxes are in neither list. Each list runs from the largest `overdue`, then the largest
// `total`; equal groups keep the rows without a counterparty first, then ascending ids.

#include <expected>
#include <string_view>

#include "app/db/database.h"
#include "app/ledger/records/report_rows.h"
#include "core/sqlite/error.h"

namespace quillon::ledger {

// An `as_of` that is not "%Y-%m-%d" (or "") is today's local date of the active clock.
std::expected<DdsOpenAmounts, sqlite::Error> get_dds_open_amounts(db::Database& database, std::string_view as_of);

}  // namespace quillon::ledger
