#pragma once
// The cash-flow profit and loss of a date range by period: the paid income, expense and tax rows
// (never transfers) by category, sorted into the groups "Revenue", "Variable", "Fixed", "Taxes"
// (always listed), "Financing" and any other `pnl_group` the user named (listed when they have
// rows, the others by the bytes of their key), each with its per-period totals, and four derived
// lines from the four fixed groups alone: contribution margin, EBITDA, net profit and the margin
// in per cent.
//
// A row's group is its category's `pnl_group`; without one (no category, NULL or "") a "tax" is in
// "Taxes", an "income" in "Revenue", anything else in "Variable". "Revenue" and "Financing" add
// income and subtract the rest; every other group subtracts income. Keys match exactly, so
// "revenue" is a group of its own. Every period of a paid row is a column, transfers' included;
// without any, one placeholder label is made from `from`.
//
// Read-only; the report takes the Database lock once for its two statements (the caller must not
// hold it) and the first failing statement or row ends it with that error and nothing partial; a
// poisoned lock fails with "db mutex poisoned". Dates are bound and compared as text.

#include <expected>
#include <string_view>

#include "app/db/database.h"
#include "app/ledger/records/report_rows.h"
#include "core/sqlite/error.h"

namespace quillon::ledger {

std::expected<DdsPnlReport, sqlite::Error> get_dds_pnl(db::Database& database, std::string_view from,
                                                       std::string_view to, std::string_view group_by);

}  // namespace quillon::ledger
