#include "app/analytics/store/savepoint.h"

#include <utility>

namespace quillon::analytics {

std::expected<Savepoint, sqlite::Error> Savepoint::begin(sqlite::Connection& connection) {
  if (auto begun = connection.execute_batch("SAVEPOINT all_or_nothing"); !begun) {
    return std::unexpected(begun.error());
  }
  return Savepoint(connection);
}

Savepoint::Savepoint(Savepoint&& other) noexcept : connection_(std::exchange(other.connection_, nullptr)) {}

Savepoint::~Savepoint() {
  // A failed rollback cannot be reported from here; a statement that failed may already have ended
  // the whole transaction, which leaves no savepoint to roll back to.
  if (connection_) (void)connection_->execute_batch("ROLLBACK TO all_or_nothing; RELEASE all_or_nothing");
}

std::expected<void, sqlite::Error> Savepoint::release() {
  auto released = connection_->execute_batch("RELEASE all_or_nothing");
  if (released) connection_ = nullptr;
  return released;
}

}  // namespace quillon::analytics
