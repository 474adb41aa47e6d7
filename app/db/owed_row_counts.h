#pragma once
// The row counts an open left owed (app/db/schema/row_counts_tables.h) counted from the rows, a part
// (a day, or a business day of the funnel) under each hold of the lock, so that the pages read on
// meanwhile; a counted table's counts are settled once every part of it is counted. `progress` is
// told the parts counted of all; `stop` ends the work between two parts, and what is left stays owed
// for the next run.

#include <cstdint>
#include <expected>
#include <functional>

#include "app/db/database.h"
#include "core/sqlite/error.h"
#include "core/time/cancel_flag.h"

namespace quillon::db {

using OwedCountsProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// True when nothing is owed any more, false when `stop` came first.
std::expected<bool, sqlite::Error> count_owed_rows(Database& database, const OwedCountsProgress& progress = {},
                                                   const time::CancelFlag* stop = nullptr);

}  // namespace quillon::db
