/*
 * Gives the migration runner its two readings, the stamped version and whether there is anything
 * to migrate, and writes the stamp after each step. Both readings go through the same single-row
 * query and hand its error on unchanged.
 */
#include "vault/migrations/schema_version.h"

#include <fmt/format.h>

#include "vault/vault_queries.h"

namespace quillon::vault {

std::expected<std::uint32_t, VaultError> read_user_version(sqlite::Connection& connection) {
  auto stored = query_single_row(connection, queries::user_version, {}, integer_reader);
  if (!stored) return std::unexpected(std::move(stored.error()));
  return static_cast<std::uint32_t>(*stored);
}

std::expected<void, VaultError> write_user_version(sqlite::Connection& connection, std::uint32_t version) {
  return execute_statements(connection, fmt::format("PRAGMA user_version = {};", version));
}

std::expected<bool, VaultError> count_user_tables(sqlite::Connection& connection) {
  auto tables = query_single_row(connection, queries::user_table_count, {}, integer_reader);
  if (!tables) return std::unexpected(std::move(tables.error()));
  return *tables > 0;
}

}  // namespace quillon::vault
