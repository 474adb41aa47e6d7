/*
 * Makes a benchmark database on disk and ends with two handles on it, the application's and a bare
 * SQLite one. Both constructors take the same path: get a file, open it with the application's
 * opener, store database_, then call open_bare(). A failure before database_ is stored leaves both
 * handles null and the reason in error_.
 */
#include "bench/support/generated_vault.h"

#include <fmt/format.h>

#include "app/db/open.h"
#include "app/db/schema/init_schema.h"
#include "vault/migrations/runner.h"
#include "vault/migrations/schema_version.h"

namespace quillon::bench {
namespace {

std::expected<void, std::string> migrate(db::Database& database) {
  auto migrated = database.with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto report = vault::run_migrations(connection, vault::CURRENT_SCHEMA_VERSION, "bench", "0.1.0");
    if (!report) return std::unexpected(sqlite::Error{sqlite::ErrorKind::sqlite, 0, report.error().message()});
    // Set up again, as the next open of a migrated vault does: the read indexes of the tables the
    // migrations made.
    return db::set_up_schema(connection);
  });
  if (!migrated) return std::unexpected(migrated.error().message);
  return {};
}

}  // namespace

GeneratedVault::GeneratedVault(std::string_view name, const std::string& fill, Schema schema)
    : folder_(name), database_path_(folder_.path() / "primary.db") {
  auto opened = db::open_database(database_path());
  if (!opened) {
    error_ = opened.error().message;
    return;
  }
  if (schema == Schema::current_vault) {
    if (auto migrated = migrate(**opened); !migrated) {
      error_ = migrated.error();
      return;
    }
  }
  // The fill must end with its own semicolon, since COMMIT follows it directly. The checkpoint
  // comes after COMMIT because it cannot run inside the open write transaction.
  const std::string batch = fmt::format("BEGIN;{}COMMIT;PRAGMA wal_checkpoint(TRUNCATE);", fill);
  auto filled =
      (*opened)->with_connection([&](sqlite::Connection& connection) { return connection.execute_batch(batch); });
  if (!filled) {
    error_ = filled.error().message;
    return;
  }
  database_ = std::move(*opened);
  open_bare();
}

GeneratedVault::GeneratedVault(std::string_view name, const Maker& make) : folder_(name) {
  auto made = make(folder_.path());
  if (!made) {
    error_ = made.error();
    return;
  }
  database_path_ = std::move(*made);
  auto opened = db::open_database(database_path_);
  if (!opened) {
    error_ = opened.error().message;
    return;
  }
  database_ = std::move(*opened);
  open_bare();
}

void GeneratedVault::open_bare() {
  // SQLite may hand back a handle even when opening fails, so bare_ can be set together with
  // error_; the destructor closes it either way.
  if (sqlite3_open_v2(database_path_.c_str(), &bare_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    error_ = "bare open failed";
  }
}

GeneratedVault::~GeneratedVault() {
  if (bare_) sqlite3_close(bare_);
  // Dropped before folder_ is destroyed and its files go. Copies taken from shared_database()
  // still keep the database alive.
  database_.reset();
}

}  // namespace quillon::bench
