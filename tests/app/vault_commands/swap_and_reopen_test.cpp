// The swap of the live connection for a placeholder while the database file is replaced.

#include <gtest/gtest.h>

#include "app/vault_commands/swap_and_reopen.h"
#include "tests/app/vault_commands/vault_commands_test_support.h"

namespace quillon::app::test {
namespace {

// Calls swap_and_reopen directly with small operations, some that succeed and some that fail, to
// see what the shared Database is connected to afterwards. A reopen function that fails can be
// passed in, which reaches the error texts without damaging a real file.
class SwapAndReopenTest : public VaultCommandsTest {
 protected:
  static std::expected<sqlite::Connection, sqlite::Error> failing_reopen(const fs::path&) {
    return std::unexpected(sqlite::Error{sqlite::ErrorKind::sqlite, 14, "unable to open database file"});
  }
};

TEST_F(SwapAndReopenTest, NoConnectionHoldsTheFileWhileTheOperationRuns) {
  const auto operation = [&]() -> std::expected<void, std::string> {
    // With the file closed it can be replaced, as restore does.
    fs::rename(db_path(), root() / "moved.db");
    fs::copy_file(vault::test::database_at_version(12), db_path());
    return {};
  };
  ASSERT_TRUE(swap_and_reopen(*state_->db, root(), FileReplacement::restore, operation));
  // The fixture's file was at schema 13, so 12 can come only from the file copied in during the
  // operation.
  EXPECT_EQ(shared_text("SELECT CAST(user_version AS TEXT) FROM pragma_user_version"), "12");
  EXPECT_EQ(shared_text("PRAGMA journal_mode"), "wal");
}

TEST_F(SwapAndReopenTest, FailedReopenLeavesThePlaceholderUntilALaterReopen) {
  const auto succeeds = []() -> std::expected<void, std::string> { return {}; };
  const auto fails = []() -> std::expected<void, std::string> { return std::unexpected("Snapshot not found: x"); };
  EXPECT_EQ(swap_and_reopen(*state_->db, root(), FileReplacement::restore, succeeds, failing_reopen).error(),
            "restore completed but reopen failed: unable to open database file");
  // When both steps fail, the reopen error leads and the operation's own error follows in
  // brackets, so neither is lost.
  EXPECT_EQ(swap_and_reopen(*state_->db, root(), FileReplacement::restore, fails, failing_reopen).error(),
            "restore completed but reopen failed: unable to open database file (restore error: Snapshot not found: x)");
  EXPECT_EQ(swap_and_reopen(*state_->db, root(), FileReplacement::import, fails, failing_reopen).error(),
            "import finished but reopen failed: unable to open database file (import error: Snapshot not found: x)");
  // The placeholder has no tables, so queries fail but the Database itself stays usable.
  EXPECT_EQ(shared_text("SELECT key FROM global_constants"), "error: no such table: global_constants");
  // This restore fails for its unknown id, yet it reopens the real file on the way out, and the
  // next query finds the table again.
  EXPECT_EQ(invoke("vault_restore_snapshot", R"({"id":"x"})").body, "Snapshot not found: x");
  EXPECT_EQ(shared_text("SELECT 'found' FROM global_constants LIMIT 1"), "found");
}

}  // namespace
}  // namespace quillon::app::test
