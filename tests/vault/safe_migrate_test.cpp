// The protected schema migration from each kind of starting point.

#include <gtest/gtest.h>

#include "tests/vault/snapshots/snapshot_test_support.h"
#include "vault/safe_migrate.h"
#include "vault/snapshots/snapshot_index.h"

namespace quillon::vault::test {
namespace {

// Version 13 that passes on its first run (the trial copy) and fails on its second (the live file).
int version_13_runs = 0;
// The count is kept outside the function, so a test that uses it must reset the counter first.
std::expected<void, VaultError> fails_on_second_run(sqlite::Connection&) {
  if (++version_13_runs == 1) return {};
  return std::unexpected(VaultError{VaultError::Sqlite{"second run refused"}});
}

class SafeMigrateTest : public VaultTest {
 protected:
  // The folder name is a parameter so that a derived fixture can run the same helpers in a vault
  // with another name.
  explicit SafeMigrateTest(std::string_view folder_name = "vault") : VaultTest(folder_name) {}

  std::expected<SafeMigrateReport, VaultError> migrate(const SafeMigrateSteps& steps = {}) {
    return safe_migrate(root(), 13, "vid", "0.1.0", steps);
  }

  // Sorted, because directory iteration has no fixed order. Comparing the full list also reveals
  // any trial copy left beside the database.
  std::vector<std::string> data_files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(vault_data_dir(root()))) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The snapshot's id follows from the target version and the stamp, so tests can name its file in
  // advance.
  const std::string auto_id = "auto_pre_v13_" + std::string(stamp);
};

TEST_F(SafeMigrateTest, DatabaseAtTheTargetIsLeftAlone) {
  put_database(13);
  {
    // The block closes this connection before the migration runs. The marker makes a later change
    // of the column visible.
    auto connection = connect();
    run_sql(connection, "UPDATE _meta SET updated_at = 'untouched'");
  }
  auto report = migrate();
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_TRUE(report->applied.empty());
  EXPECT_FALSE(report->snapshot_created);
  // Durations of zero and the missing index show that neither the trial run nor a snapshot took
  // place.
  EXPECT_EQ(report->dry_run_duration_ms, 0u);
  EXPECT_EQ(report->integrity_duration_ms, 0u);
  EXPECT_FALSE(report->was_empty);
  auto connection = connect();
  EXPECT_EQ(integer_of(connection, "SELECT count(*) FROM _meta WHERE updated_at <> 'untouched'"), 0);
  EXPECT_FALSE(fs::exists(index_path()));
}

TEST_F(SafeMigrateTest, EmptyOrMissingDatabaseIsReportedEmpty) {
  // The two starting points are a database file of zero bytes and no data folder at all. Both must
  // end with a primary.db and without a snapshots folder, as there is nothing to preserve.
  for (const bool zero_byte_file : {true, false}) {
    fs::remove_all(vault_data_dir(root()));
    if (zero_byte_file) {
      fs::create_directories(vault_data_dir(root()));
      testing::write_text(db_path(), "");
    }
    auto report = migrate();
    ASSERT_TRUE(report) << report.error().message();
    EXPECT_TRUE(report->was_empty);
    EXPECT_FALSE(report->snapshot_created);
    EXPECT_EQ(data_files(), (std::vector<std::string>{"primary.db"}));
    EXPECT_FALSE(fs::exists(snapshots()));
  }
}

TEST_F(SafeMigrateTest, UnversionedDatabaseIsSnapshottedAdoptedAndMigrated) {
  put_database(0);
  // A trial file of this very second left by an earlier run is replaced.
  testing::write_text(db_path().native() + ".trial_" + std::string(stamp), "left over");
  auto report = migrate();
  ASSERT_TRUE(report) << report.error().message();
  // The list starts at 2: an unversioned database is taken to be at version 1 and stamped as such,
  // so that step is not run.
  EXPECT_EQ(report->applied, (std::vector<std::uint32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_TRUE(report->stamped_from_legacy);
  EXPECT_FALSE(report->was_empty);
  EXPECT_EQ(report->snapshot_created, auto_id);
  auto index = load_snapshot_index(root());
  ASSERT_TRUE(index);
  ASSERT_NE(find_snapshot(*index, auto_id), nullptr);
  EXPECT_EQ(find_snapshot(*index, auto_id)->reason, "auto:pre_v13");
  // With only primary.db left, the trial file written above is gone too.
  EXPECT_EQ(data_files(), (std::vector<std::string>{"primary.db"}));
  auto connection = connect();
  EXPECT_EQ(integer_of(connection, "PRAGMA user_version"), 13);
}

TEST_F(SafeMigrateTest, NewerDatabaseFailsTheDryRunAndIsNotTouched) {
  // Without `_meta`, where the snapshot would record itself, nothing at all may write to the file.
  fs::create_directories(vault_data_dir(root()));
  {
    auto connection = connect();
    run_sql(connection, "CREATE TABLE kept (v INTEGER); INSERT INTO kept VALUES (1); PRAGMA user_version = 14;");
  }
  // The block above has closed its connection, so the bytes read here are the file at rest and can
  // be compared whole after the failed attempt.
  const std::string before = testing::read_text(db_path());
  auto report = migrate();
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().message(),
            "Migration dry-run failed (primary DB not touched): Schema version mismatch: DB has v14, app supports up "
            "to v13");
  EXPECT_EQ(testing::read_text(db_path()), before);
  EXPECT_EQ(data_files(), (std::vector<std::string>{"primary.db"}));
  auto index = load_snapshot_index(root());
  ASSERT_TRUE(index);
  // The snapshot is taken before the trial run, so it remains in the index even though the
  // migration was refused.
  EXPECT_NE(find_snapshot(*index, auto_id), nullptr);
}

TEST_F(SafeMigrateTest, FailedRealRunRestoresTheSnapshot) {
  put_database(12);
  std::vector<Migration> migrations;
  // Keeps the real steps below 13 and puts the failing one in place of step 13. Starting from
  // version 12, that is the only step to run.
  for (const Migration& migration : MIGRATIONS) {
    if (migration.version < 13) migrations.push_back(migration);
  }
  migrations.push_back(Migration{13, &fails_on_second_run});
  version_13_runs = 0;
  auto report = migrate(SafeMigrateSteps{.migrations = migrations});
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().message(), "Migration v13 failed: SQLite error: second run refused");
  // One run on the trial copy and one on the live file: the failure came after the trial had
  // passed.
  EXPECT_EQ(version_13_runs, 2);
  // The live file must equal the decoded snapshot byte for byte, not merely report the old
  // version.
  EXPECT_EQ(testing::read_text(db_path()), zstd_decoded(snapshots() / (auto_id + ".db.zst")));
  auto connection = connect();
  EXPECT_EQ(integer_of(connection, "PRAGMA user_version"), 12);
}

TEST_F(SafeMigrateTest, FailedPostMigrationCheckRestoresTheSnapshot) {
  put_database(12);
  // Stands in for the check after the migration and reports one error each time. The migration
  // steps themselves are the real ones and succeed, so version 12 at the end can only come from
  // the restore.
  const auto broken = [](sqlite::Connection&) -> std::expected<IntegrityReport, VaultError> {
    return IntegrityReport{.kind = IntegrityKind::full, .ok = false, .errors = {"page 7 is broken"}};
  };
  auto report = migrate(SafeMigrateSteps{.post_migration_check = broken});
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().message(),
            "Integrity check failed: post-migration: Full: 1 issue(s) (0 ms) — first: page 7 is broken");
  auto connection = connect();
  EXPECT_EQ(integer_of(connection, "PRAGMA user_version"), 12);
}

// An apostrophe ends a quoted string in SQL, so a vault path that contains one shows whether paths
// reach the database intact at each step.
class ApostropheMigrateTest : public SafeMigrateTest {
 protected:
  ApostropheMigrateTest() : SafeMigrateTest("O'Brien") {}
};

TEST_F(ApostropheMigrateTest, FolderWithAnApostropheMigratesSnapshotsAndCopies) {
  put_database(12);
  auto report = migrate();
  ASSERT_TRUE(report) << report.error().message();
  // From version 12 a single step is left, and it still goes through the snapshot, the trial copy
  // and the live run.
  EXPECT_EQ(report->applied, (std::vector<std::uint32_t>{13}));
  EXPECT_FALSE(zstd_decoded(snapshots() / (auto_id + ".db.zst")).empty());
  EXPECT_EQ(data_files(), (std::vector<std::string>{"primary.db"}));
}

}  // namespace
}  // namespace quillon::vault::test
