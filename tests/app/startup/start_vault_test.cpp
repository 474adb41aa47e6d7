// The vault's start: a new vault migrated by the two safe migrations, a vault found ready, and the
// recovery mode that every failed database stage falls back to.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/db/open.h"
#include "app/startup/start_vault.h"
#include "core/json/json.h"
#include "tests/app/db/db_test_support.h"
#include "tests/app/startup/start_vault_fixture.h"
#include "tests/support/system_test_support.h"
#include "vault/bootstrap.h"
#include "vault/meta.h"
#include "vault/migrations/runner.h"
#include "vault/snapshots/snapshot_index.h"
#include "vault/vault_layout.h"

namespace quillon::app {
namespace {

namespace fs = std::filesystem;

using StartVault = testing::StartVaultFixture;
using testing::write_database_at;

// Each recorded step as its JSON line, durations left out.
std::vector<std::string> steps_without_durations(const VaultStartup& startup) {
  std::vector<std::string> lines;
  for (vault::StartupStep step : startup.recorder.steps) {
    // The measured time differs from run to run; zero makes the whole line comparable.
    step.duration_ms = 0;
    lines.push_back(json::write(step).value());
  }
  return lines;
}

std::vector<std::string> step_names(const VaultStartup& startup) {
  std::vector<std::string> names;
  for (const auto& step : startup.recorder.steps) names.push_back(step.step);
  return names;
}

// The detail comes back as JSON text, so a string keeps its quotes ("\"vault_missing\"") and an
// absent source reads null. A step that was not recorded gives a text naming it, which makes the
// comparison fail with a readable message.
std::string detail_text(const VaultStartup& startup, std::string_view step, const std::string& key) {
  for (const auto& recorded : startup.recorder.steps) {
    if (recorded.step == step) return json::write(recorded.details.at(key)).value();
  }
  return "<no step " + std::string(step) + ">";
}

// What a start records between resolving the bootstrap and touching the database when the working
// folder holds no legacy files: nothing copied and every source null.
const std::vector<std::string> steps_before_the_database = {
    R"({"step":"vault_resolve","duration_ms":0,"result":"ok"})",
    R"({"step":"lock_acquire","duration_ms":0,"result":"ok"})",
    R"({"step":"legacy_copy","duration_ms":0,"result":"ok","copied":false,"source":null})",
    R"({"step":"legacy_profile_copy","duration_ms":0,"result":"ok","copied":false,"source":null})",
    R"({"step":"legacy_token_copy","duration_ms":0,"result":"ok","copied_enc":false,"copied_legacy":false,"source_enc":null,"source_legacy":null})",
};

// Puts the whole expected list in order: the bootstrap step, where only the resolution varies,
// then the five shared steps, then the database steps of the case.
std::vector<std::string> expected_steps(std::string_view resolution, std::vector<std::string> database_steps) {
  std::vector<std::string> steps = {
      R"({"step":"bootstrap_resolve","duration_ms":0,"result":"ok","resolution":")" + std::string(resolution) +
      R"("})"};
  steps.insert(steps.end(), steps_before_the_database.begin(), steps_before_the_database.end());
  steps.insert(steps.end(), database_steps.begin(), database_steps.end());
  return steps;
}

// On a new vault the first safe migration finds an empty database and applies nothing. Opening it
// creates the core's tables, and the second safe migration then stamps these as a legacy database,
// takes a snapshot and applies steps 2 to 17. Step 1 is missing from the list because the stamp
// stands in for it.
TEST_F(StartVault, FirstStartAdoptsAndMigratesTheNewDatabaseAndTheNextStartFindsItReady) {
  {
    const VaultStartup first = start();
    ASSERT_FALSE(first.recovery.has_value());
    EXPECT_EQ(first.vault_root, vault());
    // The end of the snapshot's id is not known beforehand, so it is read from the step and only
    // its prefix is checked. It arrives with its JSON quotes and can be put into the expected line
    // as it is.
    const std::string snapshot = detail_text(first, "safe_migrate_post", "snapshot_created");
    EXPECT_TRUE(snapshot.starts_with("\"auto_pre_v17_")) << snapshot;
    EXPECT_EQ(steps_without_durations(first),
              expected_steps("first_time",
                             {
                                 R"({"step":"safe_migrate_pre","duration_ms":0,"result":"ok","applied":[],"snapshot_created":null,"stamped_from_legacy":false,"was_empty":true})",
                                 R"({"step":"db_open","duration_ms":0,"result":"ok"})",
                                 R"({"step":"safe_migrate_post","duration_ms":0,"result":"ok","applied":[2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17],"snapshot_created":)" +
                                     snapshot + R"(,"stamped_from_legacy":true})",
                                 R"({"step":"record_legacy_sources","duration_ms":0,"result":"ok"})",
                             }));
    EXPECT_EQ(first.recorder.migrations_applied, (std::vector<std::uint32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(db::test::integer(*first.db, "PRAGMA user_version"), 17);
    EXPECT_EQ(db::test::text(*first.db, "SELECT value FROM _meta WHERE key = 'migrated_from_legacy'"), "true");
    const auto listed = vault::list_snapshots(vault());
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 1u);
    // The listed id has no quotes, unlike the text taken from the step.
    EXPECT_EQ("\"" + listed->front().id + "\"", snapshot);
  }

  // The first start's database and lock went with the block above; this start opens the same vault
  // anew.
  const VaultStartup second = start();
  ASSERT_FALSE(second.recovery.has_value());
  EXPECT_EQ(steps_without_durations(second),
            expected_steps("ready",
                           {
                               R"({"step":"safe_migrate_pre","duration_ms":0,"result":"ok","applied":[],"snapshot_created":null,"stamped_from_legacy":false,"was_empty":false})",
                               R"({"step":"db_open","duration_ms":0,"result":"ok"})",
                               R"({"step":"safe_migrate_post","duration_ms":0,"result":"ok","applied":[],"snapshot_created":null,"stamped_from_legacy":false})",
                               R"({"step":"record_legacy_sources","duration_ms":0,"result":"ok"})",
                           }));
  EXPECT_TRUE(second.recorder.migrations_applied.empty());
  // With no step to apply no snapshot is taken, so the one of the first start is still alone.
  EXPECT_EQ(vault::list_snapshots(vault())->size(), 1u);
  EXPECT_TRUE(errors_.empty());
}

// An opener that fails at its `failing_call`-th call (1 = db_open, 2 = the reopen after the
// second safe migration) and opens the file at every other call.
DatabaseOpener opener_failing_at(int failing_call) {
  // The counter is held by a shared_ptr because a std::function copies its callable: all copies of
  // the opener then count together. With failing_call 2, the first call opens the file, the second
  // fails and a third would open it again.
  return [calls = std::make_shared<int>(0), failing_call](const fs::path& path)
             -> std::expected<std::unique_ptr<db::Database>, sqlite::Error> {
    if (++*calls == failing_call) return std::unexpected(sqlite::Error{.message = "disk I/O error"});
    return db::open_database(path);
  };
}

// One way for a database stage to fail, with the recovery information and the steps expected after
// it. failing_open 0 leaves the real opener in place; otherwise it is the number of the open that
// fails.
struct RecoveryCase {
  std::string name;
  std::function<void(const fs::path&)> make_database;
  int failing_open = 0;
  std::string recovery_json;
  std::vector<std::string> steps_after_the_tokens;
};

TEST_F(StartVault, EveryFailedDatabaseStageFallsBackToRecoveryOnThePlaceholder) {
  // A file at version 16 gets through the safe migration, so the two cases that use it fail only
  // at the open that is made to fail.
  const auto current_database = [](const fs::path& file) { write_database_at(file, 16, ""); };
  // The first three cases fail in the first safe migration, so the database is never opened: a
  // file without an SQLite header, a version above the supported one, and a version 6 file whose
  // step 7 meets a table that is already there. The last two fail at the first open and at the
  // reopen; both report db_open as the failed step, and only the recorded steps tell them apart.
  const std::vector<RecoveryCase> cases = {
      {"damaged file",
       [](const fs::path& file) { quillon::testing::write_text(file, std::string(4096, '\x5a')); },
       0,
       R"({"reason":{"kind":"safe_migrate_failed","message":"SQLite error: file is not a database"},"failed_step":"safe_migrate_pre"})",
       {"recovery_triggered"}},
      {"newer schema",
       [](const fs::path& file) {
         // The migrations reach no further than 17, so the file is built there first and its
         // version number is then raised alone.
         write_database_at(file, 17, "");
         // The SQL given to open_connection is run on the new connection, which is enough to write
         // the version into the file.
         auto connection = db::open_connection(file.string(), "PRAGMA user_version = 18;");
         ASSERT_TRUE(connection.has_value());
       },
       0,
       R"({"reason":{"kind":"safe_migrate_failed","message":"dry-run failed: Schema version mismatch: DB has v18, app supports up to v17"},"failed_step":"safe_migrate_pre"})",
       {"recovery_triggered"}},
      {"step 7 meets its table",
       [](const fs::path& file) { write_database_at(file, 6, "CREATE TABLE notifications (id INTEGER);"); },
       0,
       R"({"reason":{"kind":"safe_migrate_failed","message":"dry-run failed: Migration v7 failed: SQLite error: table notifications already exists"},"failed_step":"safe_migrate_pre"})",
       {"recovery_triggered"}},
      {"open fails", current_database, 1,
       R"({"reason":{"kind":"db_open_failed","message":"disk I/O error"},"failed_step":"db_open"})",
       {"safe_migrate_pre", "recovery_triggered"}},
      {"reopen fails", current_database, 2,
       R"({"reason":{"kind":"db_open_failed","message":"disk I/O error"},"failed_step":"db_open"})",
       {"safe_migrate_pre", "db_open", "safe_migrate_post", "recovery_triggered"}},
  };
  // One start makes the vault for all cases; each case then replaces only its database. The
  // startup of a case ends with its turn of the loop, so the next one finds the lock free.
  start_once();
  for (const RecoveryCase& test : cases) {
    SCOPED_TRACE(test.name);
    replace_database(test.make_database);
    StartVaultSteps steps = default_start_vault_steps();
    if (test.failing_open != 0) steps.open_database = opener_failing_at(test.failing_open);

    const VaultStartup startup = start(steps);
    ASSERT_TRUE(startup.recovery.has_value());
    EXPECT_EQ(json::write(*startup.recovery).value(), test.recovery_json);
    // These six steps come before the database is touched and are the same in every case.
    std::vector<std::string> expected_names = {"bootstrap_resolve", "vault_resolve", "lock_acquire", "legacy_copy",
                                               "legacy_profile_copy", "legacy_token_copy"};
    expected_names.insert(expected_names.end(), test.steps_after_the_tokens.begin(), test.steps_after_the_tokens.end());
    EXPECT_EQ(step_names(startup), expected_names);
    // The debug text contains quotes, as in SafeMigrateFailed { message: "..." }, so it goes
    // through json::write below to be escaped as it is in the recorded line. The console line
    // carries the same text unescaped.
    const std::string debug = debug_text(startup.recovery->reason);
    EXPECT_EQ(json::write(startup.recorder.steps.back()).value(),
              R"({"step":"recovery_triggered","duration_ms":0,"result":"failed","message":)" +
                  json::write(json::Value(debug)).value() + R"(,"failed_step":")" + startup.recovery->failed_step +
                  R"("})");
    EXPECT_EQ(errors_, std::vector<std::string>{"[Vault] Recovery triggered at step '" + startup.recovery->failed_step +
                                                "': " + debug});
    // A start that ends in recovery reports no migrations, including those cases where a safe
    // migration had finished before the open failed.
    EXPECT_TRUE(startup.recorder.migrations_applied.empty());
    // The placeholder is set up and seeded, and in memory.
    EXPECT_EQ(db::test::text(*startup.db, "SELECT file FROM pragma_database_list WHERE name = 'main'"), "");
    EXPECT_GT(db::test::integer(*startup.db, "SELECT COUNT(*) FROM metrics_help"), 0);
  }
}

// The last step of the test list fails only on the live file, so the dry run passes and the real run
// fails; it notes how many descriptors of the process had the live file open meanwhile.
int live_file_descriptors = -1;

// Linux lists the open descriptors of a process as symbolic links in /proc/self/fd. Two
// connections to one file show as two links, so the count tells whether another connection is
// still open.
int descriptors_open_on(const fs::path& file) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    // A link that cannot be read gives an empty path, which matches no file, and the count goes on
    // instead of throwing.
    std::error_code ignored;
    if (fs::read_symlink(entry.path(), ignored) == file) ++count;
  }
  return count;
}

// Stands in for the action of the last migration. It succeeds on any database but the vault's own,
// so the dry run passes and the failure comes in the real run. The count leaves through
// live_file_descriptors, since the return value carries only the outcome of the step.
std::expected<void, vault::VaultError> last_step_refusing_the_live_file(sqlite::Connection& connection) {
  const auto file = connection.query_one("SELECT file FROM pragma_database_list WHERE name = 'main'", {},
                                         sqlite::first_column<std::string>);
  // The live file is known by the end of its path. A copy under another name passes, and so does a
  // database whose path cannot be read.
  if (!file || !file->ends_with("/data/primary.db")) return {};
  // Counted inside the step, while the migration's own connection is open, so that one accounts
  // for the expected 1.
  live_file_descriptors = descriptors_open_on(*file);
  return std::unexpected(vault::VaultError{vault::VaultError::Sqlite{"live file refused"}});
}

// Restoring a snapshot replaces the database file, so no shared connection may still hold it. The
// vault is new, so the failure falls in the second safe migration, after the shared connection had
// been opened.
TEST_F(StartVault, AStepFailingOnTheLiveFileRestoresTheSnapshotAfterTheSharedConnectionClosed) {
  // The list is a copy, so vault::MIGRATIONS stays as it is for the other tests. Being static, it
  // outlives the steps that are given it below.
  static const auto migrations = [] {
    auto list = vault::MIGRATIONS;
    // Only the action changes; the step keeps its version 17, which the recovery reason then
    // names.
    list.back().action = &last_step_refusing_the_live_file;
    return list;
  }();
  StartVaultSteps steps = default_start_vault_steps();
  steps.migrate.migrations = migrations;

  const VaultStartup startup = start(steps);
  ASSERT_TRUE(startup.recovery.has_value());
  EXPECT_EQ(json::write(*startup.recovery).value(),
            R"({"reason":{"kind":"migration_failed","version":17,"message":"SQLite error: live file refused"},"failed_step":"safe_migrate_post"})");
  EXPECT_EQ(debug_text(startup.recovery->reason),
            R"(MigrationFailed { version: Some(17), message: "SQLite error: live file refused" })");
  // Only the migration's own connection had the file open.
  EXPECT_EQ(live_file_descriptors, 1);

  // The file is looked at directly, because another start would migrate it again first. The
  // startup above is still alive but works on the placeholder, not on this file.
  auto restored = db::open_connection(database_file().string(), "");
  ASSERT_TRUE(restored.has_value());
  // The snapshot was taken before the stamp and the first step, so version 0 and the missing _meta
  // show that the steps before the failed one were undone as well.
  EXPECT_EQ(db::test::rows(*restored, "PRAGMA user_version"), std::vector<std::string>{"0"});
  EXPECT_EQ(db::test::rows(*restored, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  EXPECT_EQ(db::test::rows(*restored, "SELECT COUNT(*) FROM sqlite_master WHERE name = '_meta'"),
            std::vector<std::string>{"0"});
}

TEST_F(StartVault, LegacyFilesOfTheWorkingFolderAreCopiedOnceAndNotedInMeta) {
  {
    // The block closes the legacy database before the start copies it.
    auto legacy = db::test::open_or_fail(cwd() / "quillon.db");
    ASSERT_TRUE(legacy->with_connection([](sqlite::Connection& connection) {
      return connection.execute_batch("INSERT INTO orders (date, nm_id) VALUES ('2024-01-02', 7);");
    }));
  }
  quillon::testing::write_text(cwd() / "user_profile.json", R"({"sellers":[]})");
  quillon::testing::write_text(cwd() / "token.json", R"({"access":"secret"})");
  const fs::path data = vault::vault_data_dir(vault());

  {
    const VaultStartup first = start();
    ASSERT_FALSE(first.recovery.has_value());
    // Gives the path in quotes, in the form in which detail_text returns a source.
    const auto source = [&](const char* name) { return json::write(json::Value((cwd() / name).string())).value(); };
    EXPECT_EQ(detail_text(first, "legacy_copy", "copied"), "true");
    EXPECT_EQ(detail_text(first, "legacy_copy", "source"), source("quillon.db"));
    EXPECT_EQ(detail_text(first, "legacy_profile_copy", "source"), source("user_profile.json"));
    EXPECT_EQ(detail_text(first, "legacy_token_copy", "copied_enc"), "false");
    // Only token.json was laid out, so copied_enc is false and only the source of the legacy token
    // is filled. For the same reason _meta holds three source keys below.
    EXPECT_EQ(detail_text(first, "legacy_token_copy", "source_legacy"), source("token.json"));
    EXPECT_EQ(errors_.front(), "[Vault] Legacy quillon.db скопирован: " + (cwd() / "quillon.db").string() + " → " +
                                   database_file().string());
    EXPECT_EQ(db::test::integer(*first.db, "PRAGMA user_version"), 17);
    // The order written to the legacy file is found in the vault after the migrations, so the copy
    // was migrated and not replaced by a new database.
    EXPECT_EQ(db::test::integer(*first.db, "SELECT nm_id FROM orders"), 7);
    EXPECT_EQ(db::test::rows(*first.db, "SELECT key || '=' || value FROM _meta WHERE key LIKE 'migrated_from_legacy_source%' ORDER BY key"),
              (std::vector<std::string>{"migrated_from_legacy_source_db=" + (cwd() / "quillon.db").string(),
                                        "migrated_from_legacy_source_profile=" + (cwd() / "user_profile.json").string(),
                                        "migrated_from_legacy_source_token_legacy=" + (cwd() / "token.json").string()}));
    for (const char* name : {"user_profile.json", "token.json"}) {
      // The mask leaves the nine permission bits, which must be exactly read and write for the
      // owner: a copied profile or token is not readable by other users.
      EXPECT_EQ(fs::status(data / name).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
          << name;
    }
  }

  // The vault's own files now exist: nothing is copied over them again.
  quillon::testing::write_text(cwd() / "user_profile.json", "newer");
  // The working folder's profile now differs from the vault's, so a second copy would show in the
  // text read below.
  const VaultStartup second = start();
  EXPECT_EQ(detail_text(second, "legacy_copy", "copied"), "false");
  EXPECT_EQ(detail_text(second, "legacy_profile_copy", "source"), "null");
  EXPECT_EQ(quillon::testing::read_text(data / "user_profile.json"), R"({"sellers":[]})");
  // The first start reported its copying on standard error; with nothing copied, this one is
  // silent there.
  EXPECT_TRUE(errors_.empty());
}

// The bootstrap is written before any start, so the start meets a list whose active entry points
// to a folder that was never made. It then opens the default vault and does not try the other
// listed one.
TEST_F(StartVault, AnActiveVaultWhoseFolderIsGoneGivesWayToTheDefaultVaultAndStaysListed) {
  const fs::path gone = home() / "unplugged";
  vault::Bootstrap bootstrap = vault::new_bootstrap(gone, "Старый", "0.1.0");
  const vault::Bootstrap other = vault::new_bootstrap(home() / "other", "Другой", "0.1.0");
  bootstrap.vaults.push_back(other.vaults.front());
  // The path follows from the fixture's HOME, so the file lies in the test's own folder.
  const fs::path file = vault::bootstrap_path().value();
  ASSERT_TRUE(vault::write_bootstrap(file, bootstrap).has_value());

  const VaultStartup startup = start();
  ASSERT_FALSE(startup.recovery.has_value());
  EXPECT_EQ(detail_text(startup, "bootstrap_resolve", "resolution"), "\"vault_missing\"");
  EXPECT_EQ(errors_, std::vector<std::string>{"[Vault] Active vault not usable (vault_missing): " + gone.string() +
                                              ". Opening the default vault; the old entry stays in bootstrap.json."});
  const vault::Bootstrap written = vault::read_bootstrap(file).value().value();
  // The two old entries keep their places and the default vault is added at the end and made
  // active, so a vault on a drive that is plugged in again can still be found in the list.
  ASSERT_EQ(written.vaults.size(), 3u);
  EXPECT_EQ(written.vaults[0].path, gone);
  EXPECT_EQ(written.vaults[1].id, other.vaults.front().id);
  EXPECT_EQ(written.vaults[2].path, vault());
  EXPECT_EQ(written.active_vault_id, written.vaults[2].id);
  // The startup has to name the vault it really opened, not the one that was active before.
  EXPECT_EQ(startup.vault_id, written.vaults[2].id);
}

}  // namespace
}  // namespace quillon::app
