#pragma once
// The migration runner: brings a vault database from its schema version up to a target. Version 1
// is the database core's schema plus `_meta`; a database with tables but no version is adopted as
// version 1 first. Each later version is one entry of MIGRATIONS: its change commits its own
// transaction, and only then are the version number and the `_meta` keys `schema_version` and
// `last_migration_at` written, outside any transaction.
//
// Callers hand over a connection of their own (the safe migration, the archive import); the runner
// takes no lock.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "core/sqlite/connection.h"
#include "vault/vault_error.h"

namespace quillon::vault {

// One SQL text run statement by statement; it opens and commits its own transaction.
struct SqlBatch {
  std::string_view text;
};

// A migration written as code; it opens, commits and on failure rolls back its own transaction.
using MigrationFunction = std::expected<void, VaultError> (*)(sqlite::Connection&);

using MigrationAction = std::variant<SqlBatch, MigrationFunction>;

struct Migration {
  std::uint32_t version;
  MigrationAction action;
};

// Versions 2 to CURRENT_SCHEMA_VERSION, ascending.
extern const std::array<Migration, 16> MIGRATIONS;

struct MigrationReport {
  std::vector<std::uint32_t> applied;  // in the order applied; may be empty
  bool stamped_from_legacy = false;    // a database with tables but no version was adopted as version 1
  bool was_empty = false;              // no version and no tables: nothing at all was done
};

// Applies every migration above the database's version up to `target`. A target above
// CURRENT_SCHEMA_VERSION, or a database newer than the target, fails with SchemaVersionMismatch; a
// failed step fails with MigrationStepFailed, after the versions before it stay applied and the
// failed one's transaction is rolled back. `vault_id` and `app_version` stamp an adopted database;
// `app_version` also becomes `last_app_version` after every successful walk. Tests pass their own
// `migrations`.
std::expected<MigrationReport, VaultError> run_migrations(sqlite::Connection& connection, std::uint32_t target,
                                                          std::string_view vault_id, std::string_view app_version,
                                                          std::span<const Migration> migrations = MIGRATIONS);

}  // namespace quillon::vault
