#pragma once
// All-or-nothing steps inside or outside a caller's transaction. Outside one, a savepoint is a
// deferred transaction ("BEGIN DEFERRED" in effect) that release() commits; inside one, it is
// nested, release() keeps its changes for the caller's commit, and a caller's rollback undoes them
// as well. Leaving the guard any other way rolls back to the savepoint and ends it.

#include <expected>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

class Savepoint {
 public:
  static std::expected<Savepoint, sqlite::Error> begin(sqlite::Connection& connection);

  Savepoint(Savepoint&& other) noexcept;
  Savepoint& operator=(Savepoint&&) = delete;
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  ~Savepoint();

  // A failed release leaves the savepoint open, so that leaving the guard rolls it back.
  std::expected<void, sqlite::Error> release();

 private:
  explicit Savepoint(sqlite::Connection& connection) : connection_(&connection) {}

  sqlite::Connection* connection_;  // null once released or moved from
};

// Runs `steps(connection)` inside a savepoint: its changes stay only when it succeeds and the
// savepoint is released; otherwise the error of the failed step is returned and nothing changed.
template <class Steps>
auto all_or_nothing(sqlite::Connection& connection, Steps&& steps) -> decltype(steps(connection)) {
  auto savepoint = Savepoint::begin(connection);
  if (!savepoint) return std::unexpected(savepoint.error());
  auto done = steps(connection);
  if (!done) return done;
  if (auto released = savepoint->release(); !released) return std::unexpected(released.error());
  return done;
}

}  // namespace quillon::analytics
