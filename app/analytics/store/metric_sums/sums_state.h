#pragma once
// Whether the kept sums of `normalized_metrics` hold every row of it
// (app/db/schema/metric_sums_tables.h). Only then do the writers keep them and the readers read
// them.
//
// Every operation runs on a connection whose lock the caller holds. It runs inside the caller's
// transaction where it must commit with other writes.

#include <expected>
#include <string>
#include <string_view>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

enum class SumsKept {
  no,        // never built, built in another form, or left when rows changed without them
  building,  // a build at start is under way; `built_through` is the last month it built
  yes,
};

struct SumsState {
  SumsKept kept = SumsKept::no;
  std::string built_through;
};

// A database without the state's table (an archive of an earlier version, reopened without the
// schema set-up) keeps no sums.
std::expected<SumsState, sqlite::Error> read_sums_state(sqlite::Connection& connection);

// A build that has written every month up to `month`.
std::expected<void, sqlite::Error> mark_sums_built_through(sqlite::Connection& connection, std::string_view month);
std::expected<void, sqlite::Error> mark_sums_kept(sqlite::Connection& connection);
// The sums stop being kept; the next start builds them again.
std::expected<void, sqlite::Error> forget_sums(sqlite::Connection& connection);

}  // namespace quillon::analytics
