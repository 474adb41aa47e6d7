#pragma once
// A vault database made up for a benchmark: set up by the opener in a temporary folder (removed with
// the object), filled by one batch of statements and checkpointed, as a vault that has been in use
// holds its pages in the file, not in the write-ahead log. A second, read-only handle through the
// bare SQLite API serves the baselines.

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/db/database.h"

namespace quillon::bench {

class GeneratedVault {
 public:
  // `name` names the temporary folder; `fill` runs inside one transaction.
  GeneratedVault(std::string_view name, const std::string& fill);
  ~GeneratedVault();
  GeneratedVault(const GeneratedVault&) = delete;
  GeneratedVault& operator=(const GeneratedVault&) = delete;

  // None when the vault could not be made; error() tells why.
  db::Database* database() { return database_.get(); }
  sqlite3* bare() { return bare_; }
  // Runs the schema migrations, for a benchmark of the real tables; false (and error()) when they fail.
  bool migrate();
  // The vault's folder, for the raw store's files.
  const std::filesystem::path& folder() const { return folder_; }
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<db::Database> database_;
  sqlite3* bare_ = nullptr;
  std::string error_;
};

// The seconds `work` takes.
double seconds_of(auto&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace quillon::bench
