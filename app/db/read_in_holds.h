#pragma once
// A read of several statements that holds the database lock for one statement at a time, so that
// other reads go between them, and still sees one state of the database: when anything was written
// between its first and its last hold (Database::change_stamp), it is read again, all of it under
// one hold.
//
// `fill(read)` runs each statement through `read(statement)`, which calls `statement(connection)`
// under the lock and returns what it returns, and answers a std::expected whose error is
// sqlite::Error. `fill` may be called twice, so it builds its answer afresh each time. Its first
// error, or a failed stamp, is the answer, without a second call.

#include <expected>
#include <utility>

#include "app/db/database.h"
#include "core/sqlite/connection.h"

namespace quillon::db {

template <class Fill>
auto read_in_holds(Database& database, Fill&& fill) {
  const auto apart = [&](auto&& statement) { return database.with_connection(statement); };
  using Answer = decltype(fill(apart));
  const auto before = database.change_stamp();
  if (!before) return Answer(std::unexpected(before.error()));
  Answer answer = fill(apart);
  if (!answer) return answer;
  const auto after = database.change_stamp();
  if (!after) return Answer(std::unexpected(after.error()));
  if (*after == *before) return answer;
  return database.with_connection([&](sqlite::Connection& connection) {
    return fill([&](auto&& statement) { return statement(connection); });
  });
}

}  // namespace quillon::db
