// Verifying a snapshot and restoring it in place of data/primary.db.

#include <gtest/gtest.h>

#include "tests/vault/snapshots/snapshot_test_support.h"
#include "vault/snapshots/snapshot_index.h"
#include "vault/snapshots/snapshot_restore.h"
#include "vault/snapshots/snapshot_store.h"

namespace quillon::vault::test {
namespace {

class SnapshotRestoreTest : public VaultTest {
 protected:
  // Each test starts with a version 13 database and one manual snapshot of it. The connection
  // closes when SetUp returns, so tests can replace or remove the database file freely.
  void SetUp() override {
    put_database(13);
    auto connection = connect();
    id_ = create_manual_snapshot(connection, root(), std::nullopt, "0.1.0").value();
  }

  fs::path snapshot_file() const { return snapshots() / (id_ + ".db.zst"); }

  // Names are sorted because directory_iterator gives no fixed order. Comparing the full list also
  // reveals temporary files left behind.
  std::vector<fs::path> files_in(const fs::path& folder) const {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The beginning of the frame stays intact and its end is missing, so decoding starts normally
  // and fails only when the input runs out.
  void cut_snapshot_in_half() {
    const std::string whole = testing::read_text(snapshot_file());
    testing::write_text(snapshot_file(), whole.substr(0, whole.size() / 2));
  }

  std::string id_;
};

TEST_F(SnapshotRestoreTest, VerificationOfASoundSnapshotIsRecordedInItsEntry) {
  // Moves the clock away from the creation time, so the recorded 08:15:43.500 can only be the
  // moment of verification.
  clock_.advance(std::chrono::milliseconds(1500));
  auto report = verify_snapshot(root(), id_);
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_EQ(report->kind, IntegrityKind::full);
  EXPECT_TRUE(report->ok);
  EXPECT_TRUE(report->errors.empty());
  const SnapshotEntry entry = load_snapshot_index(root()).value().snapshots.at(0);
  EXPECT_EQ(entry.integrity_ok, true);
  EXPECT_EQ(time::format_rfc3339_utc_z(entry.integrity_verified_at.value()), "2025-03-01T08:15:43.500Z");
  // The decoded copy that verification works on must be gone again.
  EXPECT_EQ(files_in(snapshots()), (std::vector<fs::path>{"index.json", id_ + ".db.zst"}));
}

TEST_F(SnapshotRestoreTest, MissingSnapshotsAreNotFound) {
  EXPECT_EQ(verify_snapshot(root(), "nope").error().message(), "Snapshot not found: nope");
  EXPECT_EQ(restore_snapshot(root(), "nope").error().message(), "Snapshot not found: nope");
  fs::remove(snapshot_file());
  // With the entry present but its file gone, the message names the full path, unlike the one for
  // an unknown id.
  const std::string missing = "Snapshot not found: index entry present but file missing: " + snapshot_file().native();
  EXPECT_EQ(verify_snapshot(root(), id_).error().message(), missing);
  EXPECT_EQ(restore_snapshot(root(), id_).error().message(), missing);
}

TEST_F(SnapshotRestoreTest, CutSnapshotIsCorruptForVerificationAndRestore) {
  cut_snapshot_in_half();
  const std::string index_before = index_text();
  const std::string live_before = testing::read_text(db_path());
  // Verification decodes into a file in the snapshots folder, whereas restore decodes next to the
  // live database. The error names that output file, so both paths are part of the expected text.
  const fs::path verify_file = snapshots() / (id_ + ".verify_" + std::string(stamp) + ".db");
  EXPECT_EQ(verify_snapshot(root(), id_).error().message(),
            "Snapshot file is corrupt: " + id_ + ".db.zst: IO error at " + verify_file.native() + ": incomplete frame");
  // A snapshot that cannot be decoded gets no verdict: integrity_ok is not set to false.
  EXPECT_EQ(index_text(), index_before);

  const fs::path restore_file = db_path().native() + ".restore_" + std::string(stamp);
  EXPECT_EQ(restore_snapshot(root(), id_).error().message(),
            "Snapshot file is corrupt: " + id_ + ".db.zst: IO error at " + restore_file.native() + ": incomplete frame");
  // The damage shows while decoding into the separate restore file, and the live database keeps
  // its bytes.
  EXPECT_EQ(testing::read_text(db_path()), live_before);
}

TEST_F(SnapshotRestoreTest, EmptySnapshotFileIsCorruptNotAnEmptyDatabase) {
  // With zero input bytes a decoding loop would end at once without an error from the decoder, so
  // the unfinished frame has to be detected separately.
  testing::write_text(snapshot_file(), "");
  EXPECT_TRUE(verify_snapshot(root(), id_).error().message().ends_with(": incomplete frame"));
}

TEST_F(SnapshotRestoreTest, DecodedBytesThatAreNoDatabaseFailVerificationAndKeepTheEntry) {
  // Records a good verdict first, so the unchanged index below shows that a later failure does not
  // erase it.
  ASSERT_TRUE(verify_snapshot(root(), id_));
  const std::string index_before = index_text();
  // The frame itself is valid and decodes to five bytes, so the failure comes from SQLite and not
  // from decompression.
  testing::write_text(snapshot_file(), zstd_encoded("hello"));
  EXPECT_EQ(verify_snapshot(root(), id_).error().message(), "SQLite error: file is not a database");
  EXPECT_EQ(index_text(), index_before);
  EXPECT_EQ(files_in(snapshots()), (std::vector<fs::path>{"index.json", id_ + ".db.zst"}));
}

TEST_F(SnapshotRestoreTest, RestorePutsTheSnapshotInPlaceAndKeepsTheLiveFileAside) {
  {
    // The extra table makes the live file differ from the snapshot. The connection must close
    // before the stale files are written, because closing the last WAL connection merges the log
    // and removes its files.
    auto connection = connect();
    run_sql(connection, "PRAGMA journal_mode = WAL; CREATE TABLE later (v INTEGER); INSERT INTO later VALUES (1);");
  }
  // SQLite pairs these files with the database by name, so after a restore they would sit beside a
  // database they do not belong to.
  testing::write_text(vault_db_wal_path(root()), "stale wal");
  testing::write_text(vault_db_shm_path(root()), "stale shm");
  const std::string live_before = testing::read_text(db_path());
  const std::string snapshot_before = testing::read_text(snapshot_file());
  const std::string index_before = index_text();

  ASSERT_TRUE(restore_snapshot(root(), id_));
  EXPECT_EQ(testing::read_text(db_path()), zstd_decoded(snapshot_file()));
  const fs::path backup = vault_data_dir(root()) / ("primary_pre_restore_" + std::string(stamp) + ".db");
  EXPECT_EQ(testing::read_text(backup), live_before);
  EXPECT_FALSE(fs::exists(vault_db_wal_path(root())));
  EXPECT_FALSE(fs::exists(vault_db_shm_path(root())));
  EXPECT_EQ(index_text(), index_before);
  EXPECT_EQ(testing::read_text(snapshot_file()), snapshot_before);

  // A second restore in the same second keeps the first backup.
  ASSERT_TRUE(restore_snapshot(root(), id_));
  EXPECT_EQ(testing::read_text(backup), live_before);
  EXPECT_TRUE(fs::exists(vault_data_dir(root()) / ("primary_pre_restore_" + std::string(stamp) + "_2.db")));
}

TEST_F(SnapshotRestoreTest, RestoreIntoAVaultWithoutALiveFileMakesNoBackup) {
  fs::remove(db_path());
  ASSERT_TRUE(restore_snapshot(root(), id_));
  // The exact list excludes both a backup and a leftover restore file.
  EXPECT_EQ(files_in(vault_data_dir(root())), (std::vector<fs::path>{"primary.db"}));
}

TEST_F(SnapshotRestoreTest, FailedFinalRenamePutsTheLiveFileBack) {
  const std::string live_before = testing::read_text(db_path());
  // Stands in for the rename and refuses every call, so the live file can only return by a step
  // that does not go through it.
  const auto refuse = [](const fs::path&, const fs::path&) { return std::make_error_code(std::errc::io_error); };
  auto restored = restore_snapshot(root(), id_, refuse);
  ASSERT_FALSE(restored);
  // The error names the live database path, the target of the refused rename.
  EXPECT_EQ(restored.error().message(), "IO error at " + db_path().native() + ": " +
                                            std::make_error_code(std::errc::io_error).message());
  EXPECT_EQ(testing::read_text(db_path()), live_before);
}

}  // namespace
}  // namespace quillon::vault::test
