#pragma once
// A deferred transaction: "BEGIN DEFERRED" when made, "COMMIT" on commit(), and "ROLLBACK" when it
// is left any other way (a failure or an early return).

#include <expected>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::sqlite {

class Transaction {
 public:
  static std::expected<Transaction, Error> begin_deferred(Connection& connection);

  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  // A failed commit leaves the transaction open, so that leaving the guard rolls it back.
  std::expected<void, Error> commit();

 private:
  explicit Transaction(Connection& connection) : connection_(&connection) {}

  Connection* connection_;  // null once committed or moved from
};

}  // namespace quillon::sqlite
