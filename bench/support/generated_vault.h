#pragma once
// A vault database made up for a benchmark: set up by the opener in a temporary folder (removed with
// the object), migrated to the vault's current schema when asked (and set up again, as an open after
// the migrations is, so that their tables have their read indexes), filled by one batch of statements
// and checkpointed, as a vault that has been in use holds its pages in the file, not in the
// write-ahead log. A second, read-only handle through the bare SQLite API serves the baselines.
// A vault of another maker (the seller's of seller_vault.h) is opened the same way once made.

#include <sqlite3.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/db/database.h"
#include "bench/support/temp_folder.h"
#include "bench/support/timing.h"

namespace quillon::bench {

// The tables a generated vault starts from: the database core's own, or those of a vault migrated
// to the current schema version.
enum class Schema { database_core, current_vault };

class GeneratedVault {
 public:
  // `name` names the temporary folder; `fill` runs inside one transaction, after the migrations.
  GeneratedVault(std::string_view name, const std::string& fill, Schema schema = Schema::database_core);
  // A database that `make` makes in the temporary folder (or finds elsewhere), answering its path.
  using Maker = std::function<std::expected<std::filesystem::path, std::string>(const std::filesystem::path& folder)>;
  GeneratedVault(std::string_view name, const Maker& make);
  ~GeneratedVault();
  GeneratedVault(const GeneratedVault&) = delete;
  GeneratedVault& operator=(const GeneratedVault&) = delete;

  // None when the vault could not be made; error() tells why.
  db::Database* database() { return database_.get(); }
  const std::shared_ptr<db::Database>& shared_database() { return database_; }
  sqlite3* bare() { return bare_; }
  // The temporary folder, which holds primary.db unless a maker put it elsewhere.
  const std::filesystem::path& folder() const { return folder_.path(); }
  const std::filesystem::path& database_path() const { return database_path_; }
  const std::string& error() const { return error_; }

 private:
  void open_bare();

  TempFolder folder_;
  std::filesystem::path database_path_;
  std::shared_ptr<db::Database> database_;
  sqlite3* bare_ = nullptr;
  std::string error_;
};

}  // namespace quillon::bench
