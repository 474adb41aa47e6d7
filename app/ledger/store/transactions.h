#pragma once
// The ledger's journal on the shared Database: the filtered list with the joined names, its pages
// by key and its totals, save, delete and marking paid, each one statement under the lock. Values
// are stored as they come; only the table's constraints refuse a row (foreign keys to accounts,
// categories and counterparties, the unique `import_hash`). Deleting a transaction deletes its
// fund allocations.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/db/database.h"
#include "app/ledger/records/transaction_rows.h"
#include "core/sqlite/error.h"

namespace quillon::ledger {

// The rows the filter's present fields select, newest `date` first and, on one day, the highest id
// first. Dates compare as text, both bounds included; `account_id` is the leaving account only. A
// non-empty `search` is matched by SQL LIKE "%search%" against the description or the
// counterparty's name: Latin letters in either case, other letters only in the same case, "%" and
// "_" acting as wildcards. `limit` and `offset` go to the database unchanged (a negative limit
// means none). Every value is a bound parameter.
std::expected<std::vector<DdsTransactionRow>, sqlite::Error> list_dds_transactions(
    db::Database& database, const DdsTransactionFilter& filter);

// The same rows as compact JSON, the text json::write gives for the list above (or its error),
// written straight from the statement into one text: the whole journal runs to a hundred thousand
// rows.
std::expected<std::string, sqlite::Error> list_dds_transactions_json(db::Database& database,
                                                                     const DdsTransactionFilter& filter);

// A page of the journal as the same JSON: the filter's rows after the key `after` (the last row of
// the page above) or before `before` (the first row of the page below), at most `limit` of them
// after `offset` more, in the journal's order; without a key, the filter's first rows. The page is
// read from the date index from its key on, however far down the journal it lies.
std::expected<std::string, sqlite::Error> list_journal_page_json(db::Database& database,
                                                                 const DdsTransactionFilter& filter,
                                                                 const std::optional<JournalKey>& after,
                                                                 const std::optional<JournalKey>& before);

// The count and sums of every row the filter selects, its limit and offset aside, in one statement.
std::expected<JournalTotals, sqlite::Error> sum_journal(db::Database& database, const DdsTransactionFilter& filter);

// Without an id, inserts the fourteen fields `date` … `import_hash` and answers the new id; with
// one, updates the twelve fields `date` … `comment` of that row and answers the id (`source`,
// `import_hash`, `created_at` and the raw reference keep their stored values).
std::expected<std::int64_t, sqlite::Error> save_dds_transaction(db::Database& database,
                                                                const DdsTransactionRow& row);

std::expected<void, sqlite::Error> delete_dds_transaction(db::Database& database, std::int64_t id);

// Sets the row paid and, when a paid date is given, its `date` to that text; `expected_date` stays.
std::expected<void, sqlite::Error> mark_dds_transaction_paid(db::Database& database, std::int64_t id,
                                                             const std::optional<std::string>& paid_date);

}  // namespace quillon::ledger
