#pragma once
// The raw store tests' setting: a vault at schema 13 with its own connection, the fake clock of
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

class RawStoreTest : public VaultTest {
 protected:
  void SetUp() override {
    put_database(13);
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
