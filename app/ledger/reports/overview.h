#pragma once
// The cash-flow overview of a date range, and the open amounts it shows beside it. Read-only; the
// report takes the Database lock for each of its statements (the caller must not hold it), so that
// other reads go between them, and when anything was written meanwhile it reads them all again
// under one hold: it sees one state of the ledger. The first failing statement or row ends it with
// that error and nothing partial. A poisoned lock fails with "db mutex poisoned".
//
// Paid rows only count in the flows, balances and splits; "pending" and "planned" rows only in
// the receivables and payables, whatever their dates. A "tax" row moves no balance and no income
// or expense figure, but counts in its counterparty's amount. A transfer adds its amount when it
// names a receiving account and subtracts it when it names a paying one, so one between two
// accounts nets to 0. Dates are bound and compared as text and never validated.

#include <expected>
#include <string_view>

#include "app/db/database.h"
#include "app/ledger/records/report_rows.h"
#include "core/sqlite/error.h"

namespace quillon::ledger {

// The comparison range ends the day before `from` and has as many days as `from`..`to`; it is
// empty ("" and "") when either date is not "%Y-%m-%d", `to` is before `from`, or it would begin
// before 0000-01-01. Without it the previous figures and the running series' opening are 0.
std::expected<DdsOverview, sqlite::Error> get_dds_overview(db::Database& database, std::string_view from,
                                                           std::string_view to, std::string_view group_by);

}  // namespace quillon::ledger
