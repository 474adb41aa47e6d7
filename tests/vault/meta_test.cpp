// `_meta`: its exact definition, the keys that stamp a database as version 1, and the difference
// between an absent key and a failing read.

#include <chrono>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/vault/migrations/migration_test_support.h"
#include "vault/meta.h"

namespace quillon::vault::test {
namespace {

using ::testing::MatchesRegex;

// Checks how `_meta` is created, stamped, read and overwritten, mostly on an empty database that
// init() fills first. The helpers turn an unexpected error into a test failure, so the tests can
// compare plain values; raw SQL reads what meta_get does not show, such as storage types, write
// times and row counts.
class Meta : public MigrationTest {
 protected:
  std::optional<std::string> get(std::string_view key) {
    auto value = meta_get(connection(), key);
    EXPECT_TRUE(value) << value.error().message();
    // A failed read is recorded above and then collapses to none, so the test goes on.
    return value.value_or(std::nullopt);
  }
  void init() {
    auto initialised = init_meta(connection(), "vid", "0.1.0");
    ASSERT_TRUE(initialised) << initialised.error().message();
  }
  void set(std::string_view key, std::string_view value) {
    auto written = meta_set(connection(), key, value);
    ASSERT_TRUE(written) << written.error().message();
  }
};

TEST_F(Meta, ReadingAFreshDatabaseAnswersNoneAndCreatesNothing) {
  EXPECT_EQ(get("x"), std::nullopt);
  // Counted after the read, so a table created by meta_get would show up here.
  EXPECT_EQ(integer("SELECT COUNT(*) FROM sqlite_master"), 0);
}

TEST_F(Meta, InitStampsVersion1WithTextValuesAndOneTime) {
  init();
  EXPECT_EQ(integer("PRAGMA user_version"), 1);
  EXPECT_EQ(texts("SELECT value || ' ' || typeof(value) FROM _meta WHERE key = 'default_seller_id'"),
            std::vector<std::string>{"1 text"});
  EXPECT_EQ(get("schema_version"), "1");
  EXPECT_EQ(get("vault_id"), "vid");
  EXPECT_EQ(get("created_by_version"), "0.1.0");
  EXPECT_EQ(get("last_app_version"), "0.1.0");
  EXPECT_EQ(get("created_at"), now_with_offset);
  EXPECT_EQ(get("last_migration_at"), now_with_offset);
  // This time comes from SQLite's datetime('now'), not from the test's clock, so only its shape
  // can be checked.
  EXPECT_THAT(text("SELECT updated_at FROM _meta WHERE key = 'vault_id'"),
              MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
  EXPECT_EQ(get("never_written"), std::nullopt);
}

TEST_F(Meta, TableIsDefinedWordForWord) {
  init();
  // SQLite keeps the column list as it was written, so even changed indentation fails here.
  EXPECT_EQ(text("SELECT sql FROM sqlite_master WHERE name = '_meta'"),
            "CREATE TABLE _meta (\n"
            "            key TEXT PRIMARY KEY,\n"
            "            value TEXT NOT NULL,\n"
            "            updated_at TEXT NOT NULL DEFAULT (datetime('now'))\n"
            "        )");
}

TEST_F(Meta, SetReplacesTheValueAndItsTime) {
  init();
  set("raw_ttl_months", "6");
  // datetime('now') has whole seconds; without backdating, two quick writes could carry the same
  // time.
  run("UPDATE _meta SET updated_at = '2000-01-01 00:00:00'");
  set("raw_ttl_months", "12");
  // One element also proves that the second write added no row.
  EXPECT_EQ(texts("SELECT value FROM _meta WHERE key = 'raw_ttl_months'"), std::vector<std::string>{"12"});
  EXPECT_NE(text("SELECT updated_at FROM _meta WHERE key = 'raw_ttl_months'"), "2000-01-01 00:00:00");
}

TEST_F(Meta, SecondInitKeepsOneRowPerKeyWithTheNewTime) {
  init();
  clock().advance(std::chrono::hours(1));
  init();
  EXPECT_EQ(integer("SELECT COUNT(*) FROM _meta"), 7);
  // The clock moved from 09:05 to 10:05, so a repeated init overwrites created_at too.
  EXPECT_EQ(get("created_at"), "2025-03-07T10:05:00.250+00:00");
}

TEST_F(Meta, AFailingReadIsAnErrorNotNone) {
  // The untyped column keeps 5 an integer; a TEXT column would turn it into '5' and the read would
  // succeed.
  run("CREATE TABLE _meta (key TEXT PRIMARY KEY, value); INSERT INTO _meta VALUES ('x', 5);");
  auto value = meta_get(connection(), "x");
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error().message(), "SQLite error: Invalid column type Integer at index: 0, name: value");
}

}  // namespace
}  // namespace quillon::vault::test
