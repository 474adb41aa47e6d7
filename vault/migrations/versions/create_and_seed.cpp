/*
 * Wraps table creation and seeding in one transaction, so that tables without their first rows are
 * not left behind when the seed fails.
 */
#include "vault/migrations/versions/create_and_seed.h"

#include "core/sqlite/transaction.h"
#include "vault/vault_queries.h"

namespace quillon::vault {

std::expected<void, VaultError> create_and_seed(sqlite::Connection& connection, std::string_view table_batch,
                                                SeedFunction seed) {
  // Leaving this function any way but through commit() rolls the transaction back.
  auto transaction = sqlite::Transaction::begin_deferred(connection);
  if (!transaction) return std::unexpected(sqlite_error(transaction.error()));
  if (auto created = execute_statements(connection, table_batch); !created) return created;
  // The seed works on the same connection and so inside the open transaction. Neither it nor the
  // table batch may issue its own BEGIN, which SQLite refuses within a transaction.
  if (auto seeded = seed(connection); !seeded) return seeded;
  if (auto committed = transaction->commit(); !committed) return std::unexpected(sqlite_error(committed.error()));
  return {};
}

}  // namespace quillon::vault
