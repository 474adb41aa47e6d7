#include "vault/vault_queries.h"

namespace quillon::vault {

VaultError sqlite_error(const sqlite::Error& error) { return {VaultError::Sqlite{error.message}}; }

std::expected<std::int64_t, VaultError> execute_statement(sqlite::Connection& connection, std::string_view sql,
                                                          sqlite::Params params) {
  auto changed = connection.execute(sql, params);
  if (!changed) return std::unexpected(sqlite_error(changed.error()));
  return *changed;
}

std::expected<void, VaultError> execute_statements(sqlite::Connection& connection, std::string_view sql) {
  auto ran = connection.execute_batch(sql);
  if (!ran) return std::unexpected(sqlite_error(ran.error()));
  return {};
}

}  // namespace quillon::vault
