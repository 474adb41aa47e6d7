// Files written by earlier releases: the set-up adds what they lack, rebuilds the old unique key of
// product_attributes once and merges duplicate ledger rows without losing what points at them.

#include "app/db/open.h"
#include "app/db/schema/additive_columns.h"
#include "tests/app/db/db_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

using namespace quillon;
using namespace quillon::db;
using namespace quillon::db::test;

namespace {

// GoogleTest makes a new object for each test, so each has its own folder and file and none sees
// what another wrote.
class Upgrade : public ::testing::Test {
 protected:
  // Applies the fixture to the file at path() (new or set up) and opens it.
  std::unique_ptr<Database> open_fixture(std::string_view fixture) {
    write_fixture(path(), fixture);
    return open_or_fail(path());
  }
  std::filesystem::path path() const { return folder.path() / "primary.db"; }

  TempFolder folder;
};

}  // namespace

TEST_F(Upgrade, OlderFileGetsNewKeyColumnsAndIndexesOnce) {
  ::testing::internal::CaptureStderr();
  auto database = open_fixture("older_release.sql");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(database);

  EXPECT_NE(text(*database, "SELECT sql FROM sqlite_master WHERE name = 'product_attributes'")
                .find("UNIQUE(nm_id, attribute_key, date, wb_supply_id)"),
            std::string::npos);
  // Of the rows colliding on the new key the lowest id stays; the seller column is carried over.
  EXPECT_EQ(rows(*database, "SELECT id, nm_id, quote(date), wb_supply_id, seller_id, value FROM product_attributes ORDER BY id"),
            (std::vector<std::string>{"5|100|''|0|2|350", "8|101|'2024-05-01'|7|1|410"}));
  // cid counts from 0, so cid >= 7 is the eighth column onwards. A NULL dflt_value would make the
  // whole concatenation NULL, so the match also shows that each of the three has a default.
  EXPECT_EQ(rows(*database, "SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || dflt_value "
                            "FROM pragma_table_info('product_attributes') WHERE cid >= 7"),
            (std::vector<std::string>{"date TEXT 1 ''", "wb_supply_id INTEGER 1 0", "seller_id INTEGER 1 1"}));
  // Four names are asked for and three expected: product_attributes_new must be gone once the
  // rebuild is done.
  EXPECT_EQ(rows(*database, "SELECT name FROM sqlite_master WHERE name IN ('idx_pa_nm_key_date', 'idx_pa_supply', "
                            "'product_attributes_new', 'idx_ce_status') ORDER BY name"),
            (std::vector<std::string>{"idx_ce_status", "idx_pa_nm_key_date", "idx_pa_supply"}));

  EXPECT_EQ(rows(*database, "SELECT status, quote(planned_date), quote(executed_date) FROM chart_events"),
            std::vector<std::string>{"completed|NULL|NULL"});
  // With 52 columns in all, cid 48 to 51 are the last four, so these names stand at the end of the
  // table in this order.
  EXPECT_EQ(rows(*database, "SELECT name FROM pragma_table_info('financial_reports') WHERE cid >= 48 ORDER BY cid"),
            (std::vector<std::string>{"country_name", "oblast_okrug_name", "region_name", "order_district"}));
  EXPECT_EQ(integer(*database, "SELECT count(*) FROM pragma_table_info('financial_reports')"), 52);
  EXPECT_EQ(integer(*database, "SELECT count(*) FROM financial_reports"), 1);

  // The duplicate account is merged before to_account_id exists; the transaction keeps its account.
  EXPECT_EQ(rows(*database, "SELECT id, name FROM dds_accounts"), std::vector<std::string>{"2|Сбер Бизнес"});
  EXPECT_EQ(rows(*database, "SELECT account_id, quote(to_account_id) FROM dds_transactions"),
            std::vector<std::string>{"2|NULL"});
  EXPECT_EQ(integer(*database, "SELECT count(*) FROM dds_categories"), 22);

  // A table built beside the old one cannot share its root page, so the same page after a second
  // open shows that the table was left in place.
  const std::string table_page = "SELECT rootpage FROM sqlite_master WHERE name = 'product_attributes'";
  const std::int64_t page = integer(*database, table_page);
  database.reset();
  auto reopened = open_or_fail(path());
  ASSERT_TRUE(reopened);
  EXPECT_EQ(integer(*reopened, table_page), page) << "rebuilt a second time";
  EXPECT_EQ(integer(*reopened, "SELECT count(*) FROM product_attributes"), 2);
}

TEST_F(Upgrade, DuplicateLedgerRowsMergeKeepingTheirReferences) {
  // This open only sets up the file. The temporary it returns is destroyed at the end of the
  // statement, so the database is closed before the fixture is applied to the same file.
  ASSERT_TRUE(open_or_fail(path()));
  auto database = open_fixture("duplicate_ledger.sql");
  ASSERT_TRUE(database);
  EXPECT_EQ(rows(*database, "SELECT id FROM dds_accounts"), std::vector<std::string>{"3"});
  // Both account columns follow the merge to account 3, not account_id alone.
  EXPECT_EQ(rows(*database, "SELECT account_id, to_account_id, category_id FROM dds_transactions"),
            std::vector<std::string>{"3|3|11"});
  EXPECT_EQ(rows(*database, "SELECT transaction_id, fund_account_id FROM dds_fund_allocations"),
            std::vector<std::string>{"1|3"});
  // Names are merged within a parent: 21 under 20 and 31 under 30 are both Прочее, and both stay.
  EXPECT_EQ(rows(*database, "SELECT id, quote(parent_id), name FROM dds_categories ORDER BY id"),
            (std::vector<std::string>{"4|NULL|Налоги", "11|4|УСН", "20|NULL|Выручка", "21|20|Прочее",
                                      "30|NULL|Постоянные расходы", "31|30|Прочее"}));
  EXPECT_EQ(rows(*database, "SELECT category_id FROM dds_mapping_rules"), std::vector<std::string>{"4"});
  EXPECT_EQ(rows(*database, "SELECT default_category_id FROM dds_counterparties"), std::vector<std::string>{"4"});

  // Account 3 is the only one left, so the refusal shows that it bears this name and that names
  // are held unique once the merge is done.
  auto duplicate = database->with_connection([](sqlite::Connection& connection) {
    return connection.execute("INSERT INTO dds_accounts (name) VALUES ('Наличные')");
  });
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error().message, "UNIQUE constraint failed: dds_accounts.name");
  EXPECT_EQ(integer(*database, "SELECT count(*) FROM sqlite_master WHERE name = 'idx_dds_cat_parent_name'"), 1);
}

TEST_F(Upgrade, IndexOnAColumnAnOlderTableLacksFailsTheOpen) {
  {
    // Opened through sqlite::Connection itself, without the set-up, so the file holds nothing but
    // the table made below. The block closes it before open_database runs.
    auto older = sqlite::Connection::open(path().string(), sqlite::default_open_flags, std::chrono::milliseconds(0));
    ASSERT_TRUE(older);
    ASSERT_TRUE(older->execute_batch("CREATE TABLE orders (id INTEGER PRIMARY KEY, date TEXT NOT NULL);"));
  }
  auto database = open_database(path());
  ASSERT_FALSE(database);
  EXPECT_EQ(database.error().message, "no such column: nm_id");
  // What the batch created before the failing index stays in the file.
  auto after = open_connection(path().string(), "");
  ASSERT_TRUE(after);
  // rowid gives the order of creation: orders was there already, and normalized_metrics is what
  // the batch made before it stopped.
  EXPECT_EQ(rows(*after, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY rowid"),
            (std::vector<std::string>{"orders", "normalized_metrics"}));
}

TEST(AdditiveColumns, OnlyDuplicateColumnFailuresAreSilent) {
  auto bare = open_connection(":memory:", "");
  ASSERT_TRUE(bare);
  ::testing::internal::CaptureStderr();
  // Every column fails here, since the table does not exist, and no result is returned to check:
  // the report on stderr is what tells of it.
  schema::add_columns(*bare, schema::chart_events_columns);
  std::istringstream said(::testing::internal::GetCapturedStderr());
  std::vector<std::string> lines;
  for (std::string line; std::getline(said, line);) lines.push_back(line);
  // One line for each column means that a failure does not stop the columns after it. The
  // assertion also keeps the indexing below within bounds.
  ASSERT_EQ(lines.size(), schema::chart_events_columns.size());
  for (std::size_t index = 0; index < lines.size(); ++index) {
    EXPECT_TRUE(lines[index].starts_with("[db] ")) << lines[index];
    EXPECT_NE(lines[index].find(schema::chart_events_columns[index]), std::string::npos) << lines[index];
    EXPECT_NE(lines[index].find("no such table: chart_events"), std::string::npos) << lines[index];
  }

  auto complete = open_in_memory_database();
  ASSERT_TRUE(complete);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE((*complete)->with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    // These columns are already in a complete database, so each addition fails as a duplicate and
    // must leave stderr empty.
    schema::add_columns(connection, schema::chart_events_columns);
    schema::add_columns(connection, schema::later_columns);
    return {};
  }));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}
