#pragma once
// The account cards of a date range: for every account (inactive ones too, by `sort_order`, then
// `name`) its balance at the end of the range, its paid flows in the range and period by period
// with a running balance, and the balance totals of operating and of fund accounts. The cash
// forecast reads `total_balance_operating` of a range ending on its own day; that figure is the same
// whatever day the range starts on.
//
// Read-only; the report takes the Database lock once for all its statements (the caller must not
// hold it) and the first failing statement or row, an account's opening balance included, ends it
// with that error and nothing partial; a poisoned lock fails with "db mutex poisoned".
//
// A paid "income" or "expense" moves its `account_id`; a paid "transfer" moves out of `account_id`
// and into `to_account_id`; "tax" rows and rows without an account move no card, but their
// periods are periods of every card. Only `acc_type` exactly "fund" counts as a fund. Dates are
// bound and compared as text and never validated: a range without paid rows gives no periods and
// cards holding the balance before `from`.

#include <expected>
#include <string_view>

#include "app/db/database.h"
#include "app/ledger/records/report_rows.h"
#include "core/sqlite/error.h"

namespace quillon::ledger {

std::expected<DdsAccountsOverview, sqlite::Error> get_dds_accounts_overview(db::Database& database,
                                                                            std::string_view from,
                                                                            std::string_view to,
                                                                            std::string_view group_by);

}  // namespace quillon::ledger
