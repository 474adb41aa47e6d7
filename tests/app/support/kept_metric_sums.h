#pragma once
// The oracle of the sums kept of `normalized_metrics`: every kept cell against the GROUP BY of the
// rows it sums, written here apart from the code that keeps them (the weighted means' pairs too);
// only the packed month cells are read through the store's own unpacking.

#include "app/db/database.h"
#include "core/sqlite/connection.h"

namespace quillon::app::test {

// Fails the test, naming the first cells that differ, unless the sums are kept (their state says
// so) and every cell equals its rows' GROUP BY: the counts exactly, the sums to 1e-9 of their size.
void expect_kept_sums_match(sqlite::Connection& connection);
void expect_kept_sums_match(db::Database& database);

}  // namespace quillon::app::test
