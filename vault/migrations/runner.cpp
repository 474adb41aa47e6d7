/*
 * Walks a list of migrations over one connection and records each step once it has succeeded. The
 * walk first settles its starting version: the stored one, or 1 after adopting a database that has
 * tables but no stamp. Each entry inside the range then goes through apply, which runs the action,
 * SQL text or a function, and does the bookkeeping. The first error ends the walk, and a later
 * call resumes from the version last stamped.
 */
#include "vault/migrations/runner.h"

#include <string>

#include "vault/meta.h"
#include "vault/migrations/schema_version.h"
#include "vault/migrations/versions/sql_12_13.h"
#include "vault/migrations/versions/sql_14.h"
#include "vault/migrations/versions/sql_15.h"
#include "vault/migrations/versions/sql_2_to_8.h"
#include "vault/migrations/versions/version_16.h"
#include "vault/migrations/versions/version_17.h"
#include "vault/migrations/versions/version_9.h"
#include "vault/migrations/versions/versions_10_11.h"
#include "vault/vault_queries.h"

namespace quillon::vault {

// The walk takes the entries as they stand and does not sort them: with 10 listed before 9, a
// database at 8 would reach 10 and then skip 9 as already passed. A new version also needs the
// array size raised here and in the header, and CURRENT_SCHEMA_VERSION with it.
const std::array<Migration, 16> MIGRATIONS = {{
    {2, sql_v2},
    {3, sql_v3},
    {4, sql_v4},
    {5, sql_v5},
    {6, sql_v6},
    {7, sql_v7},
    {8, sql_v8},
    {9, migrate_v9},
    {10, migrate_v10},
    {11, migrate_v11},
    {12, sql_v12},
    {13, sql_v13},
    {14, sql_v14},
    {15, sql_v15},
    {16, migrate_v16},
    {17, migrate_v17},
}};

namespace {

// A batch that fails part-way leaves its BEGIN open; ending it here keeps the connection usable.
// Where the failure already ended the transaction, SQLite refuses the ROLLBACK, which changes nothing.
std::expected<void, VaultError> run_sql_batch(sqlite::Connection& connection, std::string_view sql) {
  auto ran = execute_statements(connection, sql);
  if (!ran) (void)connection.execute_batch("ROLLBACK");
  // The batch's own error goes back, whatever became of the ROLLBACK.
  return ran;
}

std::expected<void, VaultError> run_action(sqlite::Connection& connection, const MigrationAction& action) {
  if (const auto* batch = std::get_if<SqlBatch>(&action)) return run_sql_batch(connection, batch->text);
  return std::get<MigrationFunction>(action)(connection);
}

// A database from before versioning, or one the database core has just set up, becomes version 1.
std::expected<void, VaultError> adopt_as_version_1(sqlite::Connection& connection, std::string_view vault_id,
                                                   std::string_view app_version) {
  if (auto created = execute_statements(connection, meta_table_ddl); !created) return created;
  if (auto marked = meta_set(connection, "migrated_from_legacy", "true"); !marked) return marked;
  return init_meta(connection, vault_id, app_version);
}

std::expected<void, VaultError> apply(sqlite::Connection& connection, const Migration& migration) {
  if (auto ran = run_action(connection, migration.action); !ran) {
    return std::unexpected(VaultError{VaultError::MigrationStepFailed{migration.version, ran.error().message()}});
  }
  // The next walk starts from user_version, so it moves only after the action has succeeded: a
  // failed 14 leaves 13 stored, and 14 is tried again. The `schema_version` key is a copy that the
  // walk does not read.
  if (auto stamped = write_user_version(connection, migration.version); !stamped) return stamped;
  if (auto mirrored = meta_set(connection, "schema_version", std::to_string(migration.version)); !mirrored) {
    return mirrored;
  }
  return meta_set(connection, "last_migration_at", meta_time_now());
}

}  // namespace

std::expected<MigrationReport, VaultError> run_migrations(sqlite::Connection& connection, std::uint32_t target,
                                                          std::string_view vault_id, std::string_view app_version,
                                                          std::span<const Migration> migrations) {
  if (target > CURRENT_SCHEMA_VERSION) {
    return std::unexpected(VaultError{VaultError::SchemaVersionMismatch{target, CURRENT_SCHEMA_VERSION}});
  }
  auto current = read_user_version(connection);
  if (!current) return std::unexpected(std::move(current.error()));

  MigrationReport report;
  std::uint32_t reached = *current;
  // A stored -1 ends here as well, since 4294967295 is above any target that passed the first
  // check.
  if (reached > target) return std::unexpected(VaultError{VaultError::SchemaVersionMismatch{reached, target}});
  if (reached == 0) {
    auto has_tables = count_user_tables(connection);
    if (!has_tables) return std::unexpected(std::move(has_tables.error()));
    if (!*has_tables) {
      // Returning here skips the `last_app_version` write below, so an empty file stays untouched.
      report.was_empty = true;
      return report;
    }
    if (auto adopted = adopt_as_version_1(connection, vault_id, app_version); !adopted) {
      return std::unexpected(std::move(adopted.error()));
    }
    report.stamped_from_legacy = true;
    reached = 1;
    // Target 0 passed the earlier check because 0 > 0 is false; adoption has since raised the
    // version to 1, which is above the target.
    if (target == 0) return std::unexpected(VaultError{VaultError::SchemaVersionMismatch{1, 0}});
  }

  for (const Migration& migration : migrations) {
    // From 12 to target 15, the entries 2 to 12 are passed over, 13, 14 and 15 run, and 16 and 17
    // lie beyond the target.
    if (migration.version <= reached || migration.version > target) continue;
    if (auto applied = apply(connection, migration); !applied) return std::unexpected(std::move(applied.error()));
    reached = migration.version;
    report.applied.push_back(migration.version);
  }
  if (auto written = meta_set(connection, "last_app_version", app_version); !written) {
    return std::unexpected(std::move(written.error()));
  }
  return report;
}

}  // namespace quillon::vault
