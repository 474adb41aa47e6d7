// The migration runner: adopting a version-1 database, the version limits, and what stays behind
// when a version fails.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/vault/migrations/migration_test_support.h"
#include "vault/meta.h"
#include "vault/migrations/runner.h"
#include "vault/migrations/versions/create_and_seed.h"
#include "vault/migrations/versions/sql_2_to_8.h"

namespace quillon::vault::test {
namespace {

using Versions = std::vector<std::uint32_t>;

class Runner : public MigrationTest {};

// The set-up leaves user_version 0 and no `_meta`, so the runner has to recognise the old tables,
// stamp the database as version 1 and only then walk on. The order inserted beforehand checks that
// existing rows survive the walk and end up under seller 1.
TEST_F(Runner, AdoptsAVersion1DatabaseAndWalksToTheLast) {
  set_up_version_1();
  run("INSERT INTO orders (date, nm_id) VALUES ('2025-03-01', 42)");
  const MigrationReport report = migrated(16);
  // Version 1 is missing from the list because adoption stamps it instead of running it.
  EXPECT_EQ(report.applied, (Versions{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  EXPECT_TRUE(report.stamped_from_legacy);
  EXPECT_FALSE(report.was_empty);

  EXPECT_EQ(integer("PRAGMA user_version"), 16);
  EXPECT_EQ(texts("SELECT key || '=' || value FROM _meta WHERE key IN "
                  "('schema_version', 'migrated_from_legacy', 'last_app_version', 'vault_id') ORDER BY key"),
            (std::vector<std::string>{"last_app_version=0.1.0", "migrated_from_legacy=true", "schema_version=16",
                                      "vault_id=vid"}));
  EXPECT_EQ(text("SELECT value FROM _meta WHERE key = 'last_migration_at'"), now_with_offset);
  EXPECT_EQ(integer("SELECT seller_id FROM orders"), 1);
  EXPECT_EQ(texts("SELECT endpoint || ' ' || overlap_days || ' ' || seller_id FROM sync_cursors ORDER BY rowid"),
            (std::vector<std::string>{"wb_financial 7 1", "wb_orders 3 1", "wb_campaigns 3 1", "wb_analytics 3 1",
                                      "wb_stocks 0 1", "wb_supplies 3 1"}));
}

TEST_F(Runner, ALatestDatabaseOnlyGetsTheApplicationVersion) {
  set_up_version_1();
  migrated(16);
  // The fake clock stands still, so a row written again would be hard to tell from an old one by
  // its time. Giving every row an old mark makes the rows written by the next run the only ones
  // without it.
  run("UPDATE _meta SET updated_at = '2000-01-01 00:00:00'");
  // The vault id differs on purpose: the stored "vid" has to win over "other", while the
  // application version is replaced.
  auto report = run_migrations(connection(), 16, "other", "0.2.0");
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_EQ(report->applied, Versions{});
  EXPECT_FALSE(report->stamped_from_legacy);
  EXPECT_EQ(texts("SELECT key || '=' || value FROM _meta WHERE updated_at <> '2000-01-01 00:00:00'"),
            std::vector<std::string>{"last_app_version=0.2.0"});
  EXPECT_EQ(text("SELECT value FROM _meta WHERE key = 'vault_id'"), "vid");
}

TEST_F(Runner, WalksOnlyFromTheStoredVersionToTheTarget) {
  set_up_version_1();
  // Stopping at 6 leaves a stamped database, which the second call takes up at 7. It no longer
  // counts as legacy then, because `_meta` is already there.
  EXPECT_EQ(migrated(6).applied, (Versions{2, 3, 4, 5, 6}));
  EXPECT_EQ(integer("PRAGMA user_version"), 6);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM sqlite_master WHERE name = 'wb_penalties'"), 0);
  const MigrationReport rest = migrated(13);
  EXPECT_EQ(rest.applied, (Versions{7, 8, 9, 10, 11, 12, 13}));
  EXPECT_FALSE(rest.stamped_from_legacy);
}

// With no tables there is nothing to adopt, so even target 13 writes nothing: neither `_meta` nor
// a user_version.
TEST_F(Runner, AnEmptyFileIsLeftUntouched) {
  const MigrationReport report = migrated(13);
  EXPECT_TRUE(report.was_empty);
  EXPECT_EQ(report.applied, Versions{});
  EXPECT_FALSE(report.stamped_from_legacy);
  EXPECT_EQ(integer("PRAGMA user_version"), 0);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM sqlite_master"), 0);
}

// One refusal: `prepare` makes the file after the previous one is removed, and `message` is the
// whole expected error text.
struct LimitCase {
  std::string_view name;
  std::function<void(Runner&)> prepare;
  std::uint32_t target;
  std::string_view message;
};

TEST_F(Runner, RefusesVersionsItDoesNotKnow) {
  // The stored version is read as unsigned, so -1 becomes 2^32 - 1 = 4294967295 and is refused as
  // too new. The 4096 bytes of 'x' are no SQLite file; the same file gives a version error for
  // target 18 and a SQLite error for 13, which shows which check comes first.
  const LimitCase cases[] = {
      {"newer database", [](Runner& t) { t.run("PRAGMA user_version = 14;"); }, 13,
       "Schema version mismatch: DB has v14, app supports up to v13"},
      {"negative version", [](Runner& t) { t.run("PRAGMA user_version = -1;"); }, 13,
       "Schema version mismatch: DB has v4294967295, app supports up to v13"},
      {"target above the build", [](Runner& t) { t.set_up_version_1(); }, 18,
       "Schema version mismatch: DB has v18, app supports up to v17"},
      // The target is refused before the file is read at all.
      {"target above the build, no database",
       [](Runner& t) { quillon::testing::write_text(t.path(), std::string(4096, 'x')); }, 18,
       "Schema version mismatch: DB has v18, app supports up to v17"},
      {"no database", [](Runner& t) { quillon::testing::write_text(t.path(), std::string(4096, 'x')); }, 13,
       "SQLite error: file is not a database"},
      // Adopted first, then found above the target.
      {"target 0 on a legacy database", [](Runner& t) { t.set_up_version_1(); }, 0,
       "Schema version mismatch: DB has v1, app supports up to v0"},
  };
  for (const LimitCase& limit : cases) {
    SCOPED_TRACE(limit.name);
    // The connection must go before the file does. connection() opens only at first use, so one
    // kept from the previous case would go on working with the removed file instead of the one
    // `prepare` makes.
    close_connection();
    std::filesystem::remove(path());
    limit.prepare(*this);
    auto report = run_migrations(connection(), limit.target, "vid", "0.1.0");
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error().message(), limit.message);
  }
}

TEST_F(Runner, AFailedBatchLeavesTheVersionsBeforeItAndNoOpenTransaction) {
  set_up_version_1();
  migrated(6);
  // A table of this name is already there when version 7 tries to create its own, which makes that
  // version fail.
  run("CREATE TABLE notifications (id INTEGER)");
  auto report = run_migrations(connection(), 13, "vid", "0.1.0");
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().message(), "Migration v7 failed: SQLite error: table notifications already exists");
  EXPECT_EQ(integer("PRAGMA user_version"), 6);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM sqlite_master WHERE name = 'wb_penalties'"), 0);
  // A transaction left open would swallow whatever the caller runs next on this connection. The
  // two version records, user_version and schema_version, must also still agree on 6.
  EXPECT_FALSE(in_transaction());
  EXPECT_EQ(text("SELECT value FROM _meta WHERE key = 'schema_version'"), "6");
}

// A seed that fails is a failed step of its own version, so its text carries the prefix twice.
std::expected<void, VaultError> failing_seed(sqlite::Connection&) {
  return std::unexpected(VaultError{VaultError::MigrationStepFailed{3, "seed: unknown template group x"}});
}

// The table is created before the seed fails, so the rollback has something to undo.
std::expected<void, VaultError> creating_then_failing(sqlite::Connection& connection) {
  return create_and_seed(connection, "CREATE TABLE made_by_v3 (x);", failing_seed);
}

TEST_F(Runner, AFailedFunctionRollsItsTablesBack) {
  set_up_version_1();
  // The list given as last argument takes the place of the built-in versions. Version 2 succeeds
  // and stays, 3 fails, and 4 stands behind it so that a walk going on after a failure would show.
  const Migration migrations[] = {{2, sql_v2}, {3, creating_then_failing}, {4, sql_v4}};
  auto report = run_migrations(connection(), 13, "vid", "0.1.0", migrations);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().message(), "Migration v3 failed: Migration v3 failed: seed: unknown template group x");
  EXPECT_EQ(integer("PRAGMA user_version"), 2);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('made_by_v3', 'raw_index')"), 0);
  EXPECT_FALSE(in_transaction());
}

}  // namespace
}  // namespace quillon::vault::test
