/*
 * Opens a SQLite connection with the caller's flags and a busy timeout of five seconds, and turns
 * a failed open into a VaultError.
 */
#include "vault/vault_connection.h"

#include <chrono>

#include "vault/vault_queries.h"

namespace quillon::vault {

std::expected<sqlite::Connection, VaultError> open_vault_connection(const std::filesystem::path& path, int flags) {
  auto connection = sqlite::Connection::open(path.native(), flags, std::chrono::milliseconds(5000));
  if (!connection) return std::unexpected(sqlite_error(connection.error()));
  return std::move(*connection);
}

}  // namespace quillon::vault
