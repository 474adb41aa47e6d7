#include "bench/support/generated_vault.h"

#include <cstdlib>

#include <fmt/format.h>

#include "app/db/open.h"
#include "vault/migrations/runner.h"
#include "vault/migrations/schema_version.h"

namespace quillon::bench {

GeneratedVault::GeneratedVault(std::string_view name, const std::string& fill) {
  std::string pattern = (std::filesystem::temp_directory_path() / fmt::format("{}.XXXXXX", name)).string();
  folder_ = mkdtemp(pattern.data());
  auto opened = db::open_database(folder_ / "primary.db");
  if (!opened) {
    error_ = opened.error().message;
    return;
  }
  const std::string batch = fmt::format("BEGIN;{}COMMIT;PRAGMA wal_checkpoint(TRUNCATE);", fill);
  auto filled =
      (*opened)->with_connection([&](sqlite::Connection& connection) { return connection.execute_batch(batch); });
  if (!filled) {
    error_ = filled.error().message;
    return;
  }
  database_ = std::move(*opened);
  if (sqlite3_open_v2((folder_ / "primary.db").c_str(), &bare_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    error_ = "bare open failed";
  }
}

bool GeneratedVault::migrate() {
  if (!database_) return false;
  auto migrated = database_->with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto done = vault::run_migrations(connection, vault::CURRENT_SCHEMA_VERSION, "bench", "0.1.0");
    if (!done) return std::unexpected(sqlite::Error{{}, 0, done.error().message()});
    return {};
  });
  if (!migrated) error_ = migrated.error().message;
  return migrated.has_value();
}

GeneratedVault::~GeneratedVault() {
  if (bare_) sqlite3_close(bare_);
  database_.reset();
  std::filesystem::remove_all(folder_);
}

}  // namespace quillon::bench
