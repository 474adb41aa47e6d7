#pragma once
// The ledger's accounts, categories and counterparties on the shared Database: list, save (insert
// without an id, else update of that id; see row_saving.h) and delete by id. Each operation is one
// statement under the lock and answers the database's error as it is; only the tables' own
// constraints refuse a row (a unique account name, a unique name under one parent, foreign keys).
//
// What a delete does to the rows that refer to the deleted one follows from the foreign keys:
// transactions keep existing with the reference cleared; an account's fund allocations and a
// category's mapping rules go with it; a category's children become top-level, and the whole delete
// fails when a child's name is already a top-level name.

#include <cstdint>
#include <expected>
#include <vector>

#include "app/db/database.h"
#include "app/ledger/records/reference_rows.h"
#include "core/sqlite/error.h"

namespace quillon::ledger {

// Every account, by `sort_order`, then `name` (byte order), inactive ones included.
std::expected<std::vector<DdsAccountRow>, sqlite::Error> get_dds_accounts(db::Database& database);
std::expected<std::int64_t, sqlite::Error> save_dds_account(db::Database& database, const DdsAccountRow& row);
std::expected<void, sqlite::Error> delete_dds_account(db::Database& database, std::int64_t id);

// Every category, top level first (a missing parent counted as 0), then by parent, `sort_order`, `name`.
std::expected<std::vector<DdsCategoryRow>, sqlite::Error> get_dds_categories(db::Database& database);
std::expected<std::int64_t, sqlite::Error> save_dds_category(db::Database& database, const DdsCategoryRow& row);
std::expected<void, sqlite::Error> delete_dds_category(db::Database& database, std::int64_t id);

// Every counterparty, by `name` (byte order: "Я" before "а").
std::expected<std::vector<DdsCounterpartyRow>, sqlite::Error> get_dds_counterparties(db::Database& database);
std::expected<std::int64_t, sqlite::Error> save_dds_counterparty(db::Database& database,
                                                                 const DdsCounterpartyRow& row);
std::expected<void, sqlite::Error> delete_dds_counterparty(db::Database& database, std::int64_t id);

}  // namespace quillon::ledger
