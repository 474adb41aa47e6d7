/*
 * Copies a SQLite database into another file with one prepared VACUUM INTO statement, on a
 * connection the caller holds or on one opened just for the copy.
 */
#include "vault/vacuum.h"

#include <system_error>

#include "vault/vault_connection.h"
#include "vault/vault_queries.h"

namespace quillon::vault {

std::expected<void, sqlite::Error> vacuum_into(sqlite::Connection& connection, const std::filesystem::path& target) {
  auto statement = connection.prepare("VACUUM INTO ?1");
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = statement->bind({target.native()}); !bound) return bound;
  auto stepped = statement->step();
  if (!stepped) return std::unexpected(stepped.error());
  // VACUUM INTO yields no rows, so a step that reports one counts as a failure.
  if (*stepped) {
    return std::unexpected(sqlite::Error{sqlite::ErrorKind::sqlite, 0, "VACUUM INTO returned a row"});
  }
  return {};
}

std::expected<void, VaultError> vacuum_copy(const std::filesystem::path& source, const std::filesystem::path& target) {
  std::error_code cause;
  // A target that does not exist is no error here. Once this has run, a later failure does not
  // bring the old copy back.
  std::filesystem::remove(target, cause);
  if (cause) return std::unexpected(io_error_at(target, cause));
  auto connection = open_vault_connection(source);
  if (!connection) return std::unexpected(std::move(connection.error()));
  if (auto copied = vacuum_into(*connection, target); !copied) return std::unexpected(sqlite_error(copied.error()));
  return {};
}

}  // namespace quillon::vault
