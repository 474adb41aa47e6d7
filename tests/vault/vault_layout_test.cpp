/*
 * Checks the paths derived from a vault's root, the process-wide cells that hold the profile and
 * token paths, and the quiet removal of a file. The path test is pure computation, the cell test
 * changes state that lasts as long as the process, and the removal test works in a temporary
 * folder.
 */
#include "vault/vault_layout.h"

#include <gtest/gtest.h>

#include "vault/remove_file_quietly.h"
#include "tests/support/system_test_support.h"

namespace quillon::vault {
namespace {

namespace fs = std::filesystem;

TEST(VaultLayout, PathsAreFixedNamesBelowTheRoot) {
  // The root must not exist: the last check then shows that working out the paths created nothing.
  const fs::path r = "/no/such/vault";
  EXPECT_EQ(vault_data_dir(r), "/no/such/vault/data");
  EXPECT_EQ(vault_db_path(r), "/no/such/vault/data/primary.db");
  EXPECT_EQ(vault_db_wal_path(r), "/no/such/vault/data/primary.db-wal");
  EXPECT_EQ(vault_db_shm_path(r), "/no/such/vault/data/primary.db-shm");
  EXPECT_EQ(vault_raw_cache_dir(r), "/no/such/vault/raw_cache");
  EXPECT_EQ(vault_snapshots_dir(r), "/no/such/vault/snapshots");
  EXPECT_EQ(vault_exports_dir(r), "/no/such/vault/exports");
  EXPECT_EQ(startup_log_path(r), "/no/such/vault/logs/startup.jsonl");
  EXPECT_EQ(vault_lock_path(r), "/no/such/vault/.vault.lock");
  EXPECT_FALSE(fs::exists("/no/such/vault"));
}

// The cells are process-wide, so their whole life is one test.
TEST(VaultLayout, CellsAreSetOnceAndReadTheirDefaultUntilThen) {
  // The defaults can only be seen before the first set in this process.
  EXPECT_EQ(profile_file_path(), "user_profile.json");
  EXPECT_EQ(token_enc_file_path(), "token.enc");
  EXPECT_EQ(token_json_file_path(), "token.json");

  set_profile_file_path("/v/data/user_profile.json");
  set_profile_file_path("/other/user_profile.json");
  EXPECT_EQ(profile_file_path(), "/v/data/user_profile.json");
  EXPECT_EQ(profile_file_path_string(), "/v/data/user_profile.json");

  // Filling one token cell beforehand shows that the pair is not set as a unit: the enc path below
  // takes its new value while the JSON path keeps the earlier one.
  token_json_path_cell().set("/earlier/token.json");
  set_token_file_paths("/v/data/token.enc", "/v/data/token.json");
  EXPECT_EQ(token_enc_file_path(), "/v/data/token.enc");
  EXPECT_EQ(token_json_file_path(), "/earlier/token.json");
}

TEST(RemoveFileQuietly, RemovesAFileAndIgnoresEveryFailure) {
  testing::TempFolder folder;
  const fs::path file = folder.path() / "a";
  testing::write_text(file, "x");
  remove_file_quietly(file);
  EXPECT_FALSE(fs::exists(file));
  remove_file_quietly(file);  // already gone
  // The folder is empty, so a bare std::filesystem::remove would delete it. Its survival shows
  // that the kind of entry is checked.
  fs::create_directory(file);
  remove_file_quietly(file);  // a folder is not a file
  EXPECT_TRUE(fs::is_directory(file));
}

}  // namespace
}  // namespace quillon::vault
