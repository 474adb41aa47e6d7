#pragma once
// The raw store tests' setting: a vault at the current schema with its own connection, the fake clock of
// the vault tests, and helpers that put answers and look at `raw_cache` as an outside tool would.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/vault/snapshots/snapshot_test_support.h"
#include "tests/vault/vault_test_support.h"
#include "vault/raw_store/raw_index.h"
#include "vault/raw_store/raw_key.h"
#include "vault/raw_store/raw_store.h"

namespace quillon::vault::test {

// A row written by hand, with no file behind it.
inline void insert_raw_row(sqlite::Connection& connection, std::string_view key, std::string_view endpoint,
                           std::string_view fetched_at, std::int64_t compressed_bytes) {
  auto inserted = execute_statement(connection,
                                    "INSERT INTO raw_index (sha256, endpoint, params_json, fetched_at, size_bytes, "
                                    "compressed_bytes) VALUES (?1, ?2, '{}', ?3, 1, ?4)",
                                    {key, endpoint, fetched_at, compressed_bytes});
  if (!inserted) throw std::runtime_error(inserted.error().message());
}

class RawStoreTest : public VaultTest {
 protected:
  void SetUp() override {
    put_database(CURRENT_SCHEMA_VERSION);
    connection_.emplace(connect());
  }

  sqlite::Connection& connection() { return *connection_; }
  fs::path cache() const { return vault_raw_cache_dir(root()); }

  RawIndexEntry put(std::string_view endpoint, std::string_view params, std::string_view body,
                    std::int64_t seller = 1) {
    auto entry = raw_store::put(connection(), root(), endpoint, "v1", params, seller, body, "application/json");
    if (!entry) throw std::runtime_error(entry.error().message());
    return *entry;
  }

  fs::path blob(const RawIndexEntry& entry) const { return raw_blob_path(root(), entry.sha256).value(); }

  // Every file below `raw_cache`, relative to it, sorted.
  std::vector<std::string> cache_files() const {
    std::vector<std::string> files;
    if (!fs::exists(cache())) return files;
    for (const auto& entry : fs::recursive_directory_iterator(cache())) {
      if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), cache()).string());
    }
    std::ranges::sort(files);
    return files;
  }

  std::int64_t integer(std::string_view sql) { return integer_of(connection(), sql); }
  void run(std::string_view sql) { run_sql(connection(), sql); }

 private:
  std::optional<sqlite::Connection> connection_;
};

}  // namespace quillon::vault::test
