#pragma once
// Throwing data away at the depths the settings offer: all plans, all product attributes, the
// marketplace data of one span (all of it: marketplace_clearing.h), everything of the connected
// seller cabinet, and the ledger's transactions.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "app/db/database.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::db {

// Each returns the number of rows deleted.
std::expected<std::int64_t, sqlite::Error> clear_plan_values(Database& database);
// On the connection of a caller that holds the Database lock: clearing cost prices reads what the
// profit and loss saw before and after it under the same hold.
std::expected<std::int64_t, sqlite::Error> clear_product_attributes(sqlite::Connection& connection);

// Empties the marketplace tables (with the sums kept of them), the user's own data of the cabinet
// (chart events, the ledger, plans, product attributes) and the cabinet's tables of later
// migrations that the database has, and seeds the ledger's accounts and categories as a new vault
// has them, all in one transaction; the file is compacted after it (compaction.h). A failure leaves
// every table as it was. Constants, help texts, `_meta`, the raw index, the sync cursors, the
// reference tables, the answer rules and templates and the cash-bridge tables stay.
std::expected<void, sqlite::Error> wipe_cabinet_tables(Database& database);

// Deletes the fund allocations, then the transactions of the ledger, in one transaction: a failure
// leaves both tables as they were. Returns the number of transactions deleted. Accounts,
// categories, counterparties and rules stay.
std::expected<std::int64_t, sqlite::Error> clear_dds_data(Database& database);
// The same on the connection of a caller that holds the Database lock and has no transaction open
// (clearing the ledger takes its snapshot first under the same hold).
std::expected<std::int64_t, sqlite::Error> clear_dds_data(sqlite::Connection& connection);

// Deletes the marketplace rows dated date_from..date_to (both included, compared as text; finance
// rows by the day of `rr_dt`) and cuts the span out of the dated sync-log rows, keeping their parts
// before and after it. A single day's row that notes its passes (`passes`) keeps them and its first
// day, with no last day: it covers nothing any more, and its day still owes what it owed. Both
// dates must be "YYYY-MM-DD" days, date_from not after date_to, else nothing is deleted.
// `after_rows`, when given, runs once the dated rows went, for what is kept of them (the metric
// sums, which this floor does not know how to build). One transaction: a failure leaves every
// table as it was. The error is its display text.
using SpanStep = std::function<std::expected<void, sqlite::Error>(sqlite::Connection&, std::string_view date_from,
                                                                  std::string_view date_to)>;
std::expected<void, std::string> delete_data_between(Database& database, std::string_view date_from,
                                                     std::string_view date_to, const SpanStep& after_rows = {});

}  // namespace quillon::db
