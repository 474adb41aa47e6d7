#pragma once
// The vault's part of the process start: find or create the vault, take its lock, copy files of
// older installations, migrate and open the database, and once per vault remove the rows earlier
// versions stored under invented keys (invented_keys.h), recording every step. A failure before the
// database stages ends the process (exit code 1, or 2 when another live process holds the vault);
// a failure in a database stage falls back to recovery mode on the in-memory placeholder. Once the
// lock is held, what cut snapshots and exports left goes (vault/cut_leftovers.h).
// Once per vault too, the stock report's rows that earlier versions stored under the funnel's
// period take their own (stock_report_rows.h).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/db/database.h"
#include "app/startup/recovery_info.h"
#include "core/sqlite/error.h"
#include "vault/safe_migrate.h"
#include "vault/startup_record.h"
#include "vault/vault_lock.h"

namespace quillon::app {

struct VaultStartup {
  std::filesystem::path vault_root;
  std::string vault_id;
  std::shared_ptr<vault::VaultLockGuard> lock;
  vault::StartupRecorder recorder;
  // The vault database, or the placeholder in recovery mode.
  std::shared_ptr<db::Database> db;
  // Set in recovery mode only.
  std::optional<RecoveryInfo> recovery;
};

// What the start opens the vault database with, at db_open and again after safe_migrate_post;
// tests put a failing opener in its place.
using DatabaseOpener =
    std::function<std::expected<std::unique_ptr<db::Database>, sqlite::Error>(const std::filesystem::path&)>;

struct StartVaultSteps {
  DatabaseOpener open_database;
  // What both safe migrations run; tests give their own migration list.
  vault::SafeMigrateSteps migrate;
};

StartVaultSteps default_start_vault_steps();

// Returns or ends the process; it has no error result.
VaultStartup start_vault(std::string_view app_version, const StartVaultSteps& steps = default_start_vault_steps());

}  // namespace quillon::app
