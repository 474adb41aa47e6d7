/*
 * Brings the live database to the target schema version, choosing the route from a first probe of
 * its version and tables. An empty database is migrated directly, one already at the target is
 * left alone, and everything else goes through `protected_run`: snapshot, trial on a copy, real
 * run, check. A failed trial ends the call before the live schema is touched; a failed real run,
 * or a check that reports damage, puts the snapshot back. Connections are opened one after
 * another, because a restore replaces the database file and must find it closed.
 */
#include "vault/safe_migrate.h"

#include <chrono>
#include <optional>

#include "core/time/clock.h"
#include "vault/file_access.h"
#include "vault/migrations/schema_version.h"
#include "vault/remove_file_quietly.h"
#include "vault/snapshots/file_stamp.h"
#include "vault/snapshots/snapshot_restore.h"
#include "vault/snapshots/snapshot_store.h"
#include "vault/vacuum.h"
#include "vault/vault_connection.h"
#include "vault/vault_layout.h"

namespace quillon::vault {

namespace fs = std::filesystem;

namespace {

// Both fields are needed to recognise an empty database: version 0 with user tables is an
// unversioned database whose data still needs the protected route.
struct DatabaseState {
  std::uint32_t version = 0;
  bool has_user_tables = false;
};

// The connection is local to the probe, so it is closed again before a later step opens its own.
std::expected<DatabaseState, VaultError> probe(const fs::path& database) {
  auto connection = open_vault_connection(database);
  if (!connection) return std::unexpected(std::move(connection.error()));
  auto version = read_user_version(*connection);
  if (!version) return std::unexpected(std::move(version.error()));
  auto tables = count_user_tables(*connection);
  if (!tables) return std::unexpected(std::move(tables.error()));
  return DatabaseState{*version, *tables};
}

// Whole milliseconds since `start` on the monotonic clock.
std::uint64_t milliseconds_since(time::MonotonicInstant start) {
  const auto elapsed = time::active_clock().monotonic_now() - start;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Holds references and views into the arguments of `safe_migrate`, so an instance must not outlive
// that call.
struct Migrate {
  const fs::path& root;
  std::uint32_t target;
  std::string_view vault_id;
  std::string_view app_version;
  const SafeMigrateSteps& steps;

  // Shared by the trial, the real run and the empty-database run, so the trial exercises the same
  // target and migration list that the live database gets.
  std::expected<MigrationReport, VaultError> run_on(sqlite::Connection& connection) const {
    return run_migrations(connection, target, vault_id, app_version, steps.migrations);
  }

  // There is no data to protect, so neither snapshot nor trial is made. Of the runner's report
  // only `was_empty` is passed on; `applied` keeps its empty default.
  std::expected<SafeMigrateReport, VaultError> on_empty_database(const fs::path& database) const {
    auto connection = open_vault_connection(database);
    if (!connection) return std::unexpected(std::move(connection.error()));
    auto report = run_on(*connection);
    if (!report) return std::unexpected(std::move(report.error()));
    return SafeMigrateReport{.was_empty = report->was_empty};
  }

  std::expected<std::string, VaultError> snapshot(const fs::path& database) const {
    auto connection = open_vault_connection(database);
    if (!connection) return std::unexpected(std::move(connection.error()));
    // The target becomes part of the snapshot's trigger: target 7 gives "pre_v7".
    return create_auto(*connection, root, "pre_v" + std::to_string(target), app_version);
  }

  // The migration and a full check on the trial copy.
  std::expected<void, VaultError> dry_run(const fs::path& trial) const {
    auto connection = open_vault_connection(trial);
    if (!connection) return std::unexpected(std::move(connection.error()));
    if (auto migrated = run_on(*connection); !migrated) return std::unexpected(std::move(migrated.error()));
    auto report = run_integrity_check(*connection);
    if (!report) return std::unexpected(std::move(report.error()));
    if (!report->ok) {
      return std::unexpected(VaultError{VaultError::DryRunFailed{"trial integrity check failed: " + display_text(*report)}});
    }
    return {};
  }

  std::expected<void, VaultError> trial(const fs::path& database) const {
    // Appending to the whole native path puts the copy in the database's own folder, as the
    // database file name followed by ".trial_" and the stamp.
    const fs::path trial_copy = database.native() + ".trial_" + file_stamp_now();
    if (auto copied = vacuum_copy(database, trial_copy); !copied) return copied;
    auto tried = dry_run(trial_copy);
    // `dry_run` has closed its connection on return, so the copy is removed here for success and
    // failure alike, before the result is looked at.
    remove_file_quietly(trial_copy);
    if (tried) return {};
    // A failure that is already DryRunFailed passes unchanged, so its message is not wrapped
    // twice; any other kind from the dry run is converted below. A failed copy has returned
    // earlier with its own kind.
    if (tried.error().as<VaultError::DryRunFailed>()) return tried;
    return std::unexpected(VaultError{VaultError::DryRunFailed{tried.error().message()}});
  }

  // `failure` when the snapshot went back in place, else the restore's own failure.
  std::unexpected<VaultError> restored_after(const std::string& snapshot_id, VaultError failure) const {
    if (auto restored = restore_snapshot(root, snapshot_id); !restored) return std::unexpected(std::move(restored.error()));
    return std::unexpected(std::move(failure));
  }

  std::expected<SafeMigrateReport, VaultError> protected_run(const fs::path& database) const {
    auto snapshot_id = snapshot(database);
    if (!snapshot_id) return std::unexpected(std::move(snapshot_id.error()));
    const auto dry_run_start = time::active_clock().monotonic_now();
    if (auto tried = trial(database); !tried) return std::unexpected(std::move(tried.error()));
    SafeMigrateReport result{.snapshot_created = *snapshot_id, .dry_run_duration_ms = milliseconds_since(dry_run_start)};

    auto opened = open_vault_connection(database);
    if (!opened) return std::unexpected(std::move(opened.error()));
    // An optional lets the connection be closed at a chosen point with `reset()`; a plain local
    // would stay open until the end of the scope, past the restore.
    std::optional<sqlite::Connection> connection(std::move(*opened));
    auto migrated = run_on(*connection);
    if (!migrated) {
      connection.reset();  // closed before the file is replaced
      return restored_after(*snapshot_id, std::move(migrated.error()));
    }
    result.applied = std::move(migrated->applied);
    result.stamped_from_legacy = migrated->stamped_from_legacy;
    const auto check_start = time::active_clock().monotonic_now();
    auto check = steps.post_migration_check(*connection);
    if (!check) return std::unexpected(std::move(check.error()));
    result.integrity_duration_ms = milliseconds_since(check_start);
    // Neither outcome needs the connection any more, and the restore below must not run while it
    // is open.
    connection.reset();
    if (check->ok) return result;
    return restored_after(*snapshot_id,
                          VaultError{VaultError::IntegrityCheckFailed{"post-migration: " + display_text(*check)}});
  }
};

}  // namespace

std::expected<SafeMigrateReport, VaultError> safe_migrate(const fs::path& root, std::uint32_t target,
                                                          std::string_view vault_id, std::string_view app_version,
                                                          const SafeMigrateSteps& steps) {
  const fs::path database = vault_db_path(root);
  // The data folder has to exist before the probe opens the database inside it.
  if (auto created = create_folders(vault_data_dir(root)); !created) return std::unexpected(created.error());
  auto state = probe(database);
  if (!state) return std::unexpected(std::move(state.error()));
  const Migrate migrate{root, target, vault_id, app_version, steps};
  if (state->version == 0 && !state->has_user_tables) return migrate.on_empty_database(database);
  // Only equality counts as up to date: version 9 with target 7 goes on to `protected_run`, where
  // the trial copy meets the mismatch first. Version 0 is excluded so that an unversioned database
  // with tables is not skipped, even for target 0.
  if (state->version != 0 && state->version == target) return SafeMigrateReport{};
  return migrate.protected_run(database);
}

}  // namespace quillon::vault
