// vault_get_status: the sizes, the snapshot count, the database's own facts and the lock.

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "app/vault_commands/vault_status.h"
#include "core/json/json.h"
#include "tests/app/vault_commands/vault_commands_test_support.h"
#include "vault/snapshots/snapshot_restore.h"
#include "vault/snapshots/snapshot_store.h"

namespace quillon::app::test {
namespace {

// The folder name is a parameter so that a subclass can run the same command on a vault whose path
// is unusual. The other tests use the plain name.
class VaultStatusTest : public VaultCommandsTest {
 protected:
  explicit VaultStatusTest(std::string_view folder_name = "vault") : VaultCommandsTest(folder_name) {}

  // Goes through the open connection in state_->db, so it must run before a test resets that. The
  // ASSERT inside leaves only this helper when it fails; the calling test carries on.
  void set_meta(std::string_view sql) {
    auto ran = state_->db->with_connection([&](sqlite::Connection& connection) { return connection.execute_batch(sql); });
    ASSERT_TRUE(ran) << ran.error().message;
  }
};

TEST_F(VaultStatusTest, AnswersEveryKeyInOrder) {
  ASSERT_TRUE(invoke("vault_create_snapshot", R"({"args":{}})").ok);
  // A link counts its own size and is not followed.
  quillon::testing::write_text(root() / "big.bin", std::string(100000, 'b'));
  fs::create_symlink(root() / "big.bin", snapshots() / "link");
  std::uint64_t snapshot_bytes = 0;
  for (const auto& entry : fs::directory_iterator(snapshots())) {
    // A symlink's own size is the length of the target path it stores. If the command followed the
    // link, its total would grow by 100000 instead of by that length.
    snapshot_bytes += entry.is_symlink() ? (root() / "big.bin").native().size() : fs::file_size(entry.path());
  }
  // The raw cache holds a nested but empty folder, and the size is still expected to be 0:
  // directories themselves add nothing.
  fs::create_directories(vault::vault_raw_cache_dir(root()) / "ab");
  const std::string meta_created_at = shared_text("SELECT value FROM _meta WHERE key = 'created_at'");
  // The pid and start time differ from run to run, so the expected lock text is taken from the
  // live lock.
  const std::string lock = json::write(state_->vault_lock->info()).value();

  // The whole body is compared as one string, which pins the key order and rules out extra keys.
  EXPECT_EQ(body("vault_get_status"),
            R"({"path":")" + root().native() + R"(","vault_id":"vid","schema_version":13,"primary_db_size_bytes":)" +
                std::to_string(fs::file_size(db_path())) + R"(,"raw_cache_size_bytes":0,"snapshots_size_bytes":)" +
                std::to_string(snapshot_bytes) + R"(,"snapshot_count":1,"lock":)" + lock +
                R"(,"migrated_from_legacy":true,"created_at":")" + meta_created_at +
                R"(","created_by_version":"0.1.0"})");
  // The lock text above came from the same lock the command reports, so that comparison says
  // nothing about its form. These two checks pin the keys and their order.
  EXPECT_TRUE(lock.starts_with(R"({"pid":)")) << lock;
  EXPECT_NE(lock.find(R"(,"app_version":"0.1.0","started_at":")"), std::string::npos) << lock;
  EXPECT_TRUE(meta_created_at.ends_with("+00:00"));
}

TEST_F(VaultStatusTest, OnlyTheTextTrueMarksALegacyVault) {
  const struct {
    std::string_view sql;
    std::string_view expected;
  } cases[] = {
      {"UPDATE _meta SET value = 'TRUE' WHERE key = 'migrated_from_legacy'", R"("migrated_from_legacy":false)"},
      {"UPDATE _meta SET value = '1' WHERE key = 'migrated_from_legacy'", R"("migrated_from_legacy":false)"},
      {"DELETE FROM _meta WHERE key = 'migrated_from_legacy'", R"("migrated_from_legacy":false)"},
      {"DELETE FROM _meta WHERE key = 'created_at'", R"("created_at":null)"},
  };
  // The statements pile up in one database. By the fourth case the migrated_from_legacy row is
  // already gone, so that case looks at created_at alone, where a missing row gives null rather
  // than an error.
  for (const auto& c : cases) {
    set_meta(c.sql);
    const std::string status = body("vault_get_status");
    EXPECT_NE(status.find(c.expected), std::string::npos) << c.sql << "\n" << status;
  }
}

TEST_F(VaultStatusTest, DamagedIndexAnswersItsJsonError) {
  write_index("{");
  EXPECT_TRUE(error("vault_get_status").starts_with("JSON error: "));
}

TEST_F(VaultStatusTest, MissingDatabaseIsAnErrorAndIsNotCreated) {
  // The connection is closed before its files go, and the WAL and shared-memory files are removed
  // too, so nothing of the old database is left to read.
  state_->db.reset();
  fs::remove(db_path());
  fs::remove(vault::vault_db_wal_path(root()));
  fs::remove(vault::vault_db_shm_path(root()));
  EXPECT_FALSE(error("vault_get_status").empty());
  // SQLite creates a missing file by default when it opens a path, so an open without the right
  // flags would show up here.
  EXPECT_FALSE(fs::exists(db_path()));
}

TEST_F(VaultStatusTest, StatusDuringARestoreWaitsForTheSwapAndReadsTheRestoredFile) {
  ASSERT_TRUE(invoke("vault_create_snapshot", R"({"args":{}})").ok);
  // The snapshot is taken before this update, so it still holds 0.1.0. The value read at the end
  // therefore tells which of the two files the poll opened.
  set_meta("UPDATE _meta SET value = 'after the snapshot' WHERE key = 'created_by_version'");
  state_->db.reset();  // restore runs with no connection open

  // An empty optional means the poll never answered, an inner error that it answered with a
  // failure. The poll thread writes it and the test reads it after the join, so it needs no lock.
  std::optional<std::expected<VaultStatus, std::string>> seen;
  std::thread status_poll;
  std::atomic<bool> poll_started{false};
  // Takes the place of the rename inside the restore: it starts the poll at that moment, then does
  // the real rename. Assigning to a thread that is still joinable ends the process, so one restore
  // may call this once at most.
  const auto rename_with_a_poll_waiting = [&](const fs::path& from, const fs::path& to) {
    status_poll = std::thread([&] {
      poll_started = true;
      seen = vault_get_status(*state_);
    });
    while (!poll_started) std::this_thread::yield();
    // The poll now waits for the swap; give it every chance to run into the half-swapped folder.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return vault::rename_into_place(from, to);
  };
  ASSERT_TRUE(vault::restore_snapshot(root(), "manual_" + std::string(vault::test::stamp), rename_with_a_poll_waiting));
  // The join has to wait until the restore has returned. Inside the callback it would hang,
  // because the poll waits for the very swap the callback is part of.
  status_poll.join();
  ASSERT_TRUE(seen && *seen) << (seen ? seen->error() : "no answer");
  EXPECT_EQ((*seen)->created_by_version, "0.1.0");
}

class ForeignNamedVaultTest : public VaultStatusTest {
 protected:
  // The byte FF cannot occur in UTF-8, yet POSIX file systems accept it in a name. JSON text must
  // be UTF-8, so the path has no faithful form in the answer.
  ForeignNamedVaultTest() : VaultStatusTest("vault\xFF") {}
};

TEST_F(ForeignNamedVaultTest, PathThatIsNotUtf8CannotBeWritten) {
  EXPECT_EQ(error("vault_get_status"), "path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace quillon::app::test
