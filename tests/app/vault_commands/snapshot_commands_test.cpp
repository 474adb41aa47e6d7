// The snapshot and integrity commands through the dispatcher.

#include <regex>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/app/vault_commands/vault_commands_test_support.h"
#include "vault/snapshots/snapshot_index.h"

namespace quillon::app::test {
namespace {

using vault::test::stamp;

// Runs the snapshot commands against a live vault and checks both their exact JSON answers and the
// snapshot index and files behind them. Tests of retention write an index directly instead of
// making snapshots, which gives them known ids and sizes. Restore tests change the live database
// first and then read it through the shared connection, to tell a replaced file from an untouched
// one.
class SnapshotCommandsTest : public VaultCommandsTest {
 protected:
  void write_six_automatic_entries() { write_index(vault::test::automatic_entries_index("auto_x_", 6)); }
};

TEST_F(SnapshotCommandsTest, CreateAnswersTheIdAndListShowsTheEntryCompactly) {
  const auto created = invoke("vault_create_snapshot", R"({"args":{"note":"перед чисткой"}})");
  ASSERT_TRUE(created.ok) << created.body;
  EXPECT_TRUE(std::regex_match(created.body, std::regex(R"re(^"manual_\d{8}T\d{6}"$)re"))) << created.body;
  const std::string id = "manual_" + std::string(stamp);
  const auto file = snapshots() / (id + ".db.zst");
  // size_bytes is the length after decompression and compressed_bytes that of the file on disk, so
  // both expected values are measured from the snapshot itself. The two integrity fields stay null
  // until a check has run.
  EXPECT_EQ(body("vault_list_snapshots"),
            R"([{"id":")" + id + R"(","file":")" + id + R"(.db.zst","reason":"manual","schema_version":13,)" +
                R"("created_at":"2025-03-01T08:15:42Z","app_version":"0.1.0","size_bytes":)" +
                std::to_string(vault::test::zstd_decoded(file).size()) + R"(,"compressed_bytes":)" +
                std::to_string(fs::file_size(file)) + R"(,"note":"перед чисткой","integrity_verified_at":null,)" +
                R"("integrity_ok":null}])");
  // The shared connection goes on working after the copy.
  EXPECT_EQ(shared_text("PRAGMA journal_mode"), "wal");
}

TEST_F(SnapshotCommandsTest, CreateNeedsArgsButNotANote) {
  EXPECT_EQ(error("vault_create_snapshot"),
            "invalid args `args` for command `vault_create_snapshot`: command vault_create_snapshot missing required "
            "key args");
  EXPECT_FALSE(fs::exists(snapshots()));
  for (const std::string_view payload : {R"({"args":{}})", R"({"args":{"note":null}})", R"({"args":[null]})"}) {
    const auto answer = invoke("vault_create_snapshot", payload);
    EXPECT_TRUE(answer.ok) << payload << ": " << answer.body;
  }
  auto index = vault::load_snapshot_index(root());
  ASSERT_TRUE(index);
  // The clock is not advanced between the three calls, so snapshots made in the same second must
  // still get an entry each.
  ASSERT_EQ(index->snapshots.size(), 3u);
  for (const auto& entry : index->snapshots) EXPECT_FALSE(entry.note) << entry.id;
}

TEST_F(SnapshotCommandsTest, ListWithoutSnapshotsFolderIsEmpty) {
  EXPECT_EQ(body("vault_list_snapshots"), "[]");
  EXPECT_FALSE(fs::exists(snapshots()));
}

TEST_F(SnapshotCommandsTest, RetentionWithoutAPolicyUsesTheDefaultLimits) {
  for (const std::string_view payload : {R"({})", R"({"args":null})", R"({"args":{"policy":null}})"}) {
    // The index is written anew for each payload, because the run before has already removed an
    // entry from it.
    write_six_automatic_entries();
    EXPECT_EQ(body("vault_gc_snapshots", payload),
              R"({"deleted":["auto_x_0"],"kept_auto":5,"kept_manual":0,"total_size_bytes_after":5})")
        << payload;
  }
}

TEST_F(SnapshotCommandsTest, RetentionPolicyNeedsBothLimits) {
  write_six_automatic_entries();
  const std::string refused = error("vault_gc_snapshots", R"({"args":{"policy":{"max_auto_snapshots":1}}})");
  EXPECT_TRUE(refused.starts_with("invalid args `args` for command `vault_gc_snapshots`: ")) << refused;
  EXPECT_NE(refused.find("max_total_size_bytes"), std::string::npos) << refused;
  // A policy with one limit missing is refused as a whole; the limit that was given must not
  // delete anything.
  EXPECT_EQ(vault::load_snapshot_index(root()).value().snapshots.size(), 6u);

  // The count limit of 4 removes two of the six entries first, auto_x_1 and auto_x_0. The four
  // left take 4 bytes, over the limit of 3, so auto_x_2 goes as well. The unknown key "further" is
  // ignored.
  EXPECT_EQ(body("vault_gc_snapshots",
                 R"({"args":{"policy":{"max_auto_snapshots":4,"max_total_size_bytes":3,"further":true}}})"),
            R"({"deleted":["auto_x_1","auto_x_0","auto_x_2"],"kept_auto":3,"kept_manual":0,"total_size_bytes_after":3})");
}

TEST_F(SnapshotCommandsTest, VerifyDeleteAndIntegrityCheckAnswerTheirRecords) {
  ASSERT_TRUE(invoke("vault_create_snapshot", R"({"args":{}})").ok);
  const std::string id = "manual_" + std::string(stamp);
  EXPECT_EQ(body("vault_verify_snapshot", R"({"id":")" + id + R"("})"),
            R"({"kind":"full","ok":true,"errors":[],"duration_ms":0})");
  EXPECT_EQ(error("vault_verify_snapshot", R"({"id":"nope"})"), "Snapshot not found: nope");
  EXPECT_EQ(body("vault_integrity_check"), R"({"kind":"full","ok":true,"errors":[],"duration_ms":0})");
  EXPECT_EQ(body("vault_delete_snapshot", R"({"id":")" + id + R"("})"), "null");
  // Deleting is not repeatable: the second call for the same id is an error.
  EXPECT_EQ(error("vault_delete_snapshot", R"({"id":")" + id + R"("})"), "Snapshot not found: " + id);
  EXPECT_EQ(body("vault_list_snapshots"), "[]");
}

TEST_F(SnapshotCommandsTest, RestoreReplacesTheLiveDatabaseAndReopensIt) {
  ASSERT_TRUE(invoke("vault_create_snapshot", R"({"args":{}})").ok);
  // The inner count yields one row even for an empty table, so this checks only that the table
  // exists in the live database.
  ASSERT_EQ(shared_text("SELECT 'x' FROM (SELECT count(*) FROM global_constants)"), "x");
  // This row is newer than the snapshot, so it has to be gone once the restore has put the older
  // file in place.
  auto written = state_->db->with_connection([](sqlite::Connection& connection) {
    return connection.execute("INSERT INTO global_constants (key, value) VALUES ('after_snapshot', 1)");
  });
  ASSERT_TRUE(written) << written.error().message;

  EXPECT_EQ(body("vault_restore_snapshot", R"({"id":"manual_)" + std::string(stamp) + R"("})"), "null");
  EXPECT_EQ(shared_text("SELECT CAST(count(*) AS TEXT) FROM global_constants WHERE key = 'after_snapshot'"), "0");
  EXPECT_EQ(shared_text("PRAGMA journal_mode"), "wal");
}

TEST_F(SnapshotCommandsTest, FailedRestoreReopensTheUntouchedLiveDatabase) {
  auto written = state_->db->with_connection([](sqlite::Connection& connection) {
    return connection.execute("INSERT INTO global_constants (key, value) VALUES ('kept', 1)");
  });
  ASSERT_TRUE(written);
  // The failed restore must still give the shared connection back on the same file, which the kept
  // row and the WAL mode confirm.
  EXPECT_EQ(error("vault_restore_snapshot", R"({"id":"x"})"), "Snapshot not found: x");
  EXPECT_EQ(shared_text("SELECT CAST(count(*) AS TEXT) FROM global_constants WHERE key = 'kept'"), "1");
  EXPECT_EQ(shared_text("PRAGMA journal_mode"), "wal");
}

TEST_F(SnapshotCommandsTest, PoisonedDatabaseRunsNothing) {
  // The throwing callback poisons the shared Database, which is the state that the commands below
  // meet.
  EXPECT_THROW((void)state_->db->with_connection(
                   [](sqlite::Connection&) -> std::expected<void, sqlite::Error> { throw std::runtime_error("holder died"); }),
               std::runtime_error);
  // The index names a snapshot whose file exists and can be decompressed, so an unknown id or a
  // missing file cannot be what stops the restore. If it ran, the bytes of the live file would
  // change.
  write_index(R"({"snapshots":[{"id":"manual_a","file":"manual_a.db.zst","reason":"manual","schema_version":13,)"
              R"("created_at":"2025-03-01T07:00:00Z","app_version":"0.1.0","size_bytes":1,"compressed_bytes":1}]})");
  quillon::testing::write_text(snapshots() / "manual_a.db.zst", vault::test::zstd_encoded("not restored"));
  const std::string live_before = quillon::testing::read_text(db_path());
  const auto data_files = [&] {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(vault::vault_data_dir(root()))) files.push_back(entry.path().filename());
    // Directory order is unspecified, so the names are sorted to make the lists before and after
    // comparable.
    std::sort(files.begin(), files.end());
    return files;
  };
  const auto files_before = data_files();
  EXPECT_EQ(error("vault_integrity_check"), "db mutex poisoned");
  EXPECT_EQ(error("vault_create_snapshot", R"({"args":{}})"), "db mutex poisoned");
  EXPECT_EQ(error("vault_restore_snapshot", R"({"id":"manual_a"})"), "db mutex poisoned");
  EXPECT_EQ(quillon::testing::read_text(db_path()), live_before);
  EXPECT_EQ(data_files(), files_before);
  // The refused creation added no entry either; only the one written above remains.
  EXPECT_EQ(vault::load_snapshot_index(root()).value().snapshots.size(), 1u);
}

}  // namespace
}  // namespace quillon::app::test
