#pragma once
// Removes duplicate ledger accounts (same name) and categories (same name under the same parent,
// top-level ones counting as parent 0), keeping the lowest id of each group, and then creates the
// unique indexes that keep new duplicates out. Every reference to a removed row is first moved to
// the row that stays, so no transaction loses its account or category and no rule or allocation
// is deleted with a duplicate. The first failure stops the step.

#include <expected>

#include "core/sqlite/connection.h"

namespace quillon::db::schema {

std::expected<void, sqlite::Error> deduplicate_ledger(sqlite::Connection& connection);

}  // namespace quillon::db::schema
