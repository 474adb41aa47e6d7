// The passive checkpoint on a connection of its own: it copies the write-ahead log into the file
// while the Database lock is held elsewhere, and never makes a database file that is not there.

#include "app/db/wal_checkpoint.h"

#include <gtest/gtest.h>

#include "tests/app/db/db_test_support.h"

namespace quillon::db::test {
namespace {

TEST(WalCheckpoint, CopiesTheLogWhileTheDatabaseLockIsHeld) {
  TempFolder folder;
  const auto path = folder.path() / "primary.db";
  auto database = open_or_fail(path);
  ASSERT_TRUE(database);
  auto held = database->with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    if (auto off = connection.execute_batch("PRAGMA wal_autocheckpoint = 0"); !off) return off;
    if (auto written = connection.execute_batch("CREATE TABLE t (x); INSERT INTO t VALUES (1), (2)"); !written) {
      return written;
    }
    EXPECT_EQ(wal_frames(path).copied, 0u);
    return checkpoint_wal_passively(path.native());
  });
  ASSERT_TRUE(held) << held.error().message;
  const WalFrames frames = wal_frames(path);
  EXPECT_GT(frames.in_log, 0u);
  EXPECT_EQ(frames.copied, frames.in_log);
}

TEST(WalCheckpoint, AFileThatIsNotThereIsNotMade) {
  TempFolder folder;
  const auto missing = folder.path() / "primary.db";
  EXPECT_FALSE(checkpoint_wal_passively(missing.native()));
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace quillon::db::test
