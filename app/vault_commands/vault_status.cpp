/*
 * Reports the state of a vault by measuring its files, counting its snapshots and reading a few
 * facts from its database. One call gathers everything under a shared hold of the database file
 * guard and fills a single record step by step. A size that cannot be measured becomes 0, whereas
 * a snapshot list or database that cannot be read ends the call with the error's text.
 */
#include "app/vault_commands/vault_status.h"

#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <system_error>

#include <sqlite3.h>

#include "app/vault_commands/dir_size.h"
#include "core/json/record.h"
#include "vault/meta.h"
#include "vault/migrations/schema_version.h"
#include "vault/snapshots/snapshot_index.h"
#include "vault/snapshots/snapshot_locks.h"
#include "vault/vault_layout.h"

namespace quillon::app {

namespace fs = std::filesystem;

namespace {

// NOMUTEX drops SQLite's own per-connection locking, which holds only while a connection is used
// by one thread at a time; here it stays local to one call.
constexpr int existing_file_flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

std::uint64_t file_size_or_zero(const fs::path& path) {
  // The error_code overload keeps a missing file from throwing. On failure `file_size` returns the
  // largest possible value, so `cause` has to be checked before the size is used.
  std::error_code cause;
  const auto size = fs::file_size(path, cause);
  return cause ? 0 : size;
}

std::uint64_t folder_size_or_zero(const fs::path& folder) { return dir_size_bytes(folder).value_or(0); }

// What the database says of itself: its version and three `_meta` values.
std::expected<void, std::string> read_database_facts(const fs::path& database, VaultStatus& status) {
  auto connection = sqlite::Connection::open(database.native(), existing_file_flags, std::chrono::milliseconds(5000));
  if (!connection) return std::unexpected(std::move(connection.error().message));
  auto version = vault::read_user_version(*connection);
  if (!version) return std::unexpected(version.error().message());
  status.schema_version = *version;
  auto legacy = vault::meta_get(*connection, "migrated_from_legacy");
  if (!legacy) return std::unexpected(legacy.error().message());
  // A missing value, "1" or "TRUE" all give false; only a failed read is an error.
  status.migrated_from_legacy = *legacy == "true";
  auto created_at = vault::meta_get(*connection, "created_at");
  if (!created_at) return std::unexpected(created_at.error().message());
  // A missing value is passed on as an empty optional and does not fail the call.
  status.created_at = std::move(*created_at);
  auto created_by = vault::meta_get(*connection, "created_by_version");
  if (!created_by) return std::unexpected(created_by.error().message());
  status.created_by_version = std::move(*created_by);
  return {};
}

}  // namespace

const json::RecordTable& VaultStatus::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"VaultStatus", {
      field<&VaultStatus::path>("path"),
      field<&VaultStatus::vault_id>("vault_id"),
      field<&VaultStatus::schema_version>("schema_version"),
      field<&VaultStatus::primary_db_size_bytes>("primary_db_size_bytes"),
      field<&VaultStatus::raw_cache_size_bytes>("raw_cache_size_bytes"),
      field<&VaultStatus::snapshots_size_bytes>("snapshots_size_bytes"),
      field<&VaultStatus::snapshot_count>("snapshot_count"),
      field<&VaultStatus::lock>("lock"),
      field<&VaultStatus::migrated_from_legacy>("migrated_from_legacy"),
      field<&VaultStatus::created_at>("created_at", optional),
      field<&VaultStatus::created_by_version>("created_by_version", optional),
  }};
  return table;
}

std::expected<VaultStatus, std::string> vault_get_status(AppState& state) {
  const fs::path& root = state.vault_root;
  // Shared, so several status calls can run side by side. It is held until the return, and the
  // connection opened further down is closed before that, so none is left open on the file once
  // the guard is free.
  std::shared_lock file_guard(vault::database_file_guard());
  VaultStatus status{.path = root, .vault_id = state.vault_id};
  status.primary_db_size_bytes = file_size_or_zero(vault::vault_db_path(root));
  status.raw_cache_size_bytes = folder_size_or_zero(vault::vault_raw_cache_dir(root));
  status.snapshots_size_bytes = folder_size_or_zero(vault::vault_snapshots_dir(root));
  auto snapshots = vault::list_snapshots(root);
  if (!snapshots) return std::unexpected(snapshots.error().message());
  status.snapshot_count = snapshots->size();
  // The facts are written straight into `status`, so a failure halfway leaves it partly filled;
  // that is harmless because the record is then dropped.
  if (auto facts = read_database_facts(vault::vault_db_path(root), status); !facts) {
    return std::unexpected(std::move(facts.error()));
  }
  // Start-up takes the lock before it builds the state; only tests build a state without one.
  if (state.vault_lock) status.lock = state.vault_lock->info();
  return status;
}

}  // namespace quillon::app
