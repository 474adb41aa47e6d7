#pragma once
// The ledger's starting chart: ten accounts and a tree of 22 categories. Each group is written only
// into an empty table, and then whole, so a user's own accounts and categories are never mixed
// with seeded ones.

#include <expected>

#include "core/sqlite/connection.h"

namespace quillon::db::seeds {

std::expected<void, sqlite::Error> seed_accounts(sqlite::Connection& connection);
std::expected<void, sqlite::Error> seed_categories(sqlite::Connection& connection);

}  // namespace quillon::db::seeds
