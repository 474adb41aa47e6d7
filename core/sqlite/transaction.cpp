#include "core/sqlite/transaction.h"

#include <utility>

namespace quillon::sqlite {

std::expected<Transaction, Error> Transaction::begin_deferred(Connection& connection) {
  if (auto begun = connection.execute_batch("BEGIN DEFERRED"); !begun) return std::unexpected(begun.error());
  return Transaction(connection);
}

Transaction::Transaction(Transaction&& other) noexcept : connection_(std::exchange(other.connection_, nullptr)) {}

Transaction::~Transaction() {
  // Nothing can be done about a failed rollback here; SQLite ends the transaction on close anyway.
  if (connection_) (void)connection_->execute_batch("ROLLBACK");
}

std::expected<void, Error> Transaction::commit() {
  auto committed = connection_->execute_batch("COMMIT");
  if (committed) connection_ = nullptr;
  return committed;
}

}  // namespace quillon::sqlite
