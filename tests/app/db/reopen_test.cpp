/*
 * Opens the same file several times and checks what the set-up run by each open restores and what
 * it leaves alone. One test compares a full snapshot of the file before and after a second open.
 * The others delete or edit seeded rows, close the handle and open again: help texts and constants
 * are restored by key, ledger groups only when their table is empty. Each earlier handle ends with
 * its block, so the next open starts from a closed file.
 */
#include "app/db/open.h"
#include "tests/app/db/db_test_support.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::db;
using namespace quillon::db::test;

namespace {

// Everything a repeated set-up could change: the stored SQL of every table and index, each table's
// row count and highest rowid (of the tables that have one), and the id sequences.
std::vector<std::string> file_state(Database& database) {
  std::vector<std::string> state = rows(database, "SELECT type, name, sql FROM sqlite_master ORDER BY name");
  for (const std::string& table : rows(database, "SELECT name FROM sqlite_master WHERE type = 'table'")) {
    // A table made WITHOUT ROWID has no rowid column, and asking for max(rowid) would fail the
    // query.
    const bool without_rowid = !rows(database, fmt::format("SELECT 1 FROM sqlite_master WHERE name = '{}' AND "
                                                           "sql LIKE '%WITHOUT ROWID%'",
                                                           table))
                                    .empty();
    const std::string rowid = table == "sqlite_sequence" || without_rowid ? "0" : "max(rowid)";
    // An empty table with rowids gives a line such as "orders|0|NULL". A row deleted and seeded
    // again can keep the count but still show in the highest rowid.
    const auto counted = rows(database, fmt::format("SELECT '{}', count(*), {} FROM {}", table, rowid, table));
    state.insert(state.end(), counted.begin(), counted.end());
  }
  // The sequences hold the highest id handed out, so they also show an insert whose row was
  // deleted again.
  const auto sequences = rows(database, "SELECT name, seq FROM sqlite_sequence ORDER BY name");
  state.insert(state.end(), sequences.begin(), sequences.end());
  return state;
}

void run(Database& database, std::string_view batch) {
  auto ran = database.with_connection([&](sqlite::Connection& connection) { return connection.execute_batch(batch); });
  ASSERT_TRUE(ran) << ran.error().message;
}

class Reopen : public ::testing::Test {
 protected:
  std::unique_ptr<Database> open() { return open_or_fail(folder.path() / "primary.db"); }

  TempFolder folder;
};

}  // namespace

TEST_F(Reopen, SecondOpenChangesNothingAndSaysNothing) {
  std::vector<std::string> before;
  {
    auto database = open();
    ASSERT_TRUE(database);
    before = file_state(*database);
  }
  ::testing::internal::CaptureStderr();
  auto database = open();
  // The capture is ended before the assertion below, which could leave the test early with stderr
  // still redirected.
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(database);
  EXPECT_EQ(file_state(*database), before);
  EXPECT_EQ(said, "");
}

TEST_F(Reopen, HelpAndConstantsComeBackKeyByKeyAndEditsStay) {
  {
    auto database = open();
    ASSERT_TRUE(database);
    // Two seeded rows are deleted and two others edited, so one open has to bring back the first
    // pair without overwriting the second.
    run(*database,
        "DELETE FROM metrics_help WHERE metric = 'roas';"
        "DELETE FROM global_constants WHERE key = 'return_processing_days';"
        "UPDATE global_constants SET value = 45 WHERE key = 'planning_horizon_days';"
        "UPDATE metrics_help SET title = 'Мой заголовок' WHERE metric = 'ctr';");
  }
  auto database = open();
  ASSERT_TRUE(database);
  EXPECT_EQ(rows(*database, "SELECT title, description, formula, interpretation FROM metrics_help WHERE metric = 'roas'"),
            (std::vector<std::string>{
                "ROAS|Показывает эффективность рекламы: сколько дохода приносит каждый рубль рекламных "
                "расходов.|Выручка от рекламы / Расходы на рекламу|> 3 — отлично. 2–3 — хорошо. 1–2 — погранично. "
                "< 1 — убыточно."}));
  EXPECT_EQ(real(*database, "SELECT value FROM global_constants WHERE key = 'return_processing_days'"), 14.0);
  EXPECT_EQ(real(*database, "SELECT value FROM global_constants WHERE key = 'planning_horizon_days'"), 45.0);
  EXPECT_EQ(text(*database, "SELECT title FROM metrics_help WHERE metric = 'ctr'"), "Мой заголовок");
}

TEST_F(Reopen, LedgerGroupsAreSeededOnlyIntoEmptyTables) {
  {
    auto database = open();
    ASSERT_TRUE(database);
    // The categories are left empty and the accounts keep one row of the user's, so the next open
    // must seed the first table and skip the second.
    run(*database, "DELETE FROM dds_categories; DELETE FROM dds_accounts; INSERT INTO dds_accounts (name) VALUES ('Мой счёт');");
  }
  {
    auto database = open();
    ASSERT_TRUE(database);
    EXPECT_EQ(rows(*database, "SELECT name FROM dds_accounts"), std::vector<std::string>{"Мой счёт"});
    EXPECT_EQ(integer(*database, "SELECT count(*) FROM dds_categories"), 22);
    // With that last row gone the accounts count as empty, and the next open seeds them again.
    run(*database, "DELETE FROM dds_accounts;");
  }
  auto database = open();
  ASSERT_TRUE(database);
  EXPECT_EQ(integer(*database, "SELECT count(*) FROM dds_accounts"), 10);
  // Ids are never reused: the seeds come back after the rows that were deleted.
  EXPECT_EQ(integer(*database, "SELECT min(id) FROM dds_accounts"), 12);
}
