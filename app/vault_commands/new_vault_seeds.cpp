/*
 * Builds a database in memory step by step and hands its open connection to the caller, who owns
 * it; the contents vanish when it is closed. The first failure ends the build: sqlite errors are
 * turned into vault errors, while those of the migrations pass through as they are.
 */
#include "app/vault_commands/new_vault_seeds.h"

#include "app/app_context.h"
#include "app/db/open.h"
#include "app/db/schema/init_schema.h"
#include "vault/migrations/runner.h"
#include "vault/migrations/schema_version.h"
#include "vault/vault_queries.h"

namespace quillon::app {

std::expected<sqlite::Connection, vault::VaultError> open_new_vault_seeds(std::string_view vault_id) {
  auto connection = db::open_connection(":memory:", db::memory_pragmas);
  if (!connection) return std::unexpected(vault::sqlite_error(connection.error()));
  if (auto set_up = db::set_up_schema(*connection); !set_up) return std::unexpected(vault::sqlite_error(set_up.error()));
  auto migrated = vault::run_migrations(*connection, vault::CURRENT_SCHEMA_VERSION, vault_id, APP_VERSION);
  if (!migrated) return std::unexpected(std::move(migrated.error()));
  if (auto again = db::set_up_schema(*connection); !again) return std::unexpected(vault::sqlite_error(again.error()));
  return std::move(*connection);
}

}  // namespace quillon::app
