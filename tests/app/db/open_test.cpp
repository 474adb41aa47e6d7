/*
 * Opens databases on new, missing, unusable and already written paths and checks both the result
 * and what is left on disk. Successful opens of a new file and of the in-memory database go
 * through one shared schema check, so the two cannot drift apart. Failed opens are checked for
 * their error and for leaving the folder or file untouched. The last test swaps connections under
 * a live handle, telling the files apart by one edited constant.
 */
#include "app/db/open.h"

#include "app/analytics/store/metric_help.h"
#include "tests/app/db/db_test_support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace quillon;
using namespace quillon::db;
using namespace quillon::db::test;

namespace {

// Compared element by element with a query ordered by rowid, so the names stand in the order of
// their rows in sqlite_master. A new table belongs at that place in the list, not simply at its
// end.
const std::vector<std::string> base_tables = {
    "normalized_metrics", "orders",           "orders_geo",      "financial_reports",  "campaign_stats",
    "stocks_products",    "stocks_sizes_offices", "analytics",   "global_constants",   "product_attributes",
    "supplies",           "plan_values",      "known_skus",      "sync_log",           "metrics_help",
    "chart_events",       "event_skus",       "event_campaigns", "dds_accounts",       "dds_categories",
    "dds_counterparties", "dds_transactions", "dds_mapping_rules", "dds_fund_allocations", "metric_day_sums",
    "metric_month_sums",  "weighted_day_sums", "weighted_month_sums", "metric_sums_state",
    "report_sales_days",  "report_sales_owed_days", "row_counts_owed", "stock_size_day_rows", "stock_product_day_rows",
    "campaign_day_groups", "analytics_fetch_days", "analytics_day_keys", "analytics_day_sums", "order_route_days",
};

// Compared with a query ordered by name, so a new index has to be added in its sorted place.
const std::vector<std::string> named_indexes = {
    "idx_an_bdate",           "idx_an_date",            "idx_an_nm",              "idx_ce_date",
    "idx_ce_status",          "idx_cs_date",            "idx_cs_day_sums",        "idx_dds_acc_name",
    "idx_dds_cat_parent_name", "idx_dds_tx_account",     "idx_dds_tx_category",    "idx_dds_tx_date",
    "idx_dds_tx_hash",        "idx_dds_tx_imported",    "idx_dds_tx_paid_flows",  "idx_dds_tx_pending",
    "idx_fr_doc_type",        "idx_fr_logistics_charges_day", "idx_fr_logistics_srid", "idx_fr_nm",
    "idx_fr_rr_day",          "idx_fr_rr_dt",           "idx_fr_sale_day",        "idx_fr_sale_order_day",
    "idx_nm_date",            "idx_nm_product_day",     "idx_nm_product_name",    "idx_nm_units_day",
    "idx_og_date",            "idx_og_day_routes",      "idx_og_nm",              "idx_og_oblast",
    "idx_og_region",          "idx_orders_date",        "idx_orders_kept_day",    "idx_orders_nm",
    "idx_pa_nm_key_date",     "idx_pa_supply",          "idx_pv_date",            "idx_sp_date",
    "idx_sso_date",           "idx_sso_nm",             "idx_supplies_fact_date", "idx_supplies_status",
};

// Leaves the journal mode to the callers, because it is the one setting checked here that differs
// between a file and an in-memory database.
void expect_base_schema(Database& database) {
  // The LIKE pattern leaves out SQLite's own tables, such as sqlite_sequence.
  EXPECT_EQ(rows(database, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY rowid"),
            base_tables);
  // Indexes that SQLite makes by itself for UNIQUE and PRIMARY KEY constraints have a NULL sql and
  // are not listed.
  EXPECT_EQ(rows(database, "SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL ORDER BY name"),
            named_indexes);
  EXPECT_EQ(integer(database, "SELECT count(*) FROM dds_accounts"), 10);
  EXPECT_EQ(integer(database, "SELECT count(*) FROM dds_categories"), 22);
  EXPECT_EQ(integer(database, "SELECT count(*) FROM metrics_help"), 68);
  EXPECT_EQ(integer(database, "SELECT count(*) FROM global_constants"), 4);
  // Foreign key enforcement and the busy timeout belong to a connection and are not stored in the
  // file, so these values show that the open set them on this one.
  EXPECT_EQ(integer(database, "PRAGMA foreign_keys"), 1);
  EXPECT_EQ(integer(database, "PRAGMA busy_timeout"), 5000);
  EXPECT_EQ(integer(database, "PRAGMA user_version"), 0);
  EXPECT_EQ(integer(database, "SELECT count(*) FROM sqlite_master WHERE name = '_meta'"), 0);
}

}  // namespace

TEST(OpenDatabase, NewFileGetsTheBaseSchemaInWalMode) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "data");
  auto database = open_or_fail(folder.path() / "data" / "primary.db");
  ASSERT_TRUE(database);
  expect_base_schema(*database);
  EXPECT_EQ(text(*database, "PRAGMA journal_mode"), "wal");
}

TEST(OpenDatabase, InMemoryPlaceholderHasEveryTableAndSeed) {
  auto database = open_in_memory_database();
  ASSERT_TRUE(database) << database.error().message;
  expect_base_schema(**database);
  // SQLite cannot keep a write-ahead log for an in-memory database, so the mode stays "memory".
  EXPECT_EQ(text(**database, "PRAGMA journal_mode"), "memory");
}

TEST(OpenDatabase, MissingFolderFailsAndCreatesNothing) {
  TempFolder folder;
  // SQLite can create a missing file but not a missing folder.
  const auto path = folder.path() / "missing" / "primary.db";
  auto database = open_database(path);
  ASSERT_FALSE(database);
  EXPECT_EQ(database.error().kind, sqlite::ErrorKind::sqlite);
  EXPECT_EQ(database.error().message, "unable to open database file: " + path.string());
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

TEST(OpenDatabase, PathThatIsNotTextIsRefusedBeforeAnyFile) {
  TempFolder folder;
  // The first name is not valid UTF-8. The second needs its length of 7 given: without it the
  // string would end at the NUL and become the usable name "nul".
  const std::pair<std::string, sqlite::ErrorKind> cases[] = {
      {"bad\xff\xfe.db", sqlite::ErrorKind::invalid_path},
      {std::string("nul\0.db", 7), sqlite::ErrorKind::nul_in_path},
  };
  for (const auto& [name, kind] : cases) {
    auto database = open_database(folder.path() / name);
    ASSERT_FALSE(database);
    EXPECT_EQ(database.error().kind, kind) << database.error().message;
  }
  // Both refusals have to come before SQLite is given the path, or a file could be left here.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(OpenDatabase, FileThatIsNotADatabaseIsLeftAsItWas) {
  TempFolder folder;
  const auto path = folder.path() / "primary.db";
  // The stream is a temporary, so the text is flushed and the file closed before the open below.
  std::ofstream(path) << "hello";
  auto database = open_database(path);
  ASSERT_FALSE(database);
  EXPECT_EQ(database.error().message, "file is not a database");
  EXPECT_EQ(quillon::testing::read_text(path), "hello");
  // No handle stays open: the file can be replaced and opened at once.
  std::filesystem::remove(path);
  EXPECT_TRUE(open_database(path));
}

TEST(OpenDatabase, ReplacingTheConnectionReadsTheNewFileAndClosesTheOld) {
  TempFolder folder;
  const auto old_path = folder.path() / "old.db";
  const auto new_path = folder.path() / "new.db";
  auto file_database = open_or_fail(old_path);
  ASSERT_TRUE(file_database);
  // The seeded value is 30, so 45 marks the old file and a later read tells which file a handle is
  // on.
  ASSERT_TRUE(file_database->with_connection([](sqlite::Connection& connection) {
    return connection.execute("UPDATE global_constants SET value = 45 WHERE key = 'planning_horizon_days'");
  }));
  file_database.reset();

  // The old connection is a WAL file: its -wal side file goes away only when it is closed.
  auto database = open_or_fail(new_path);
  ASSERT_TRUE(database);
  // Seen here first, so that its absence after the swap means the connection to new.db was closed.
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "new.db-wal"));
  auto reopened = open_connection(old_path.string(), file_pragmas);
  ASSERT_TRUE(reopened) << reopened.error().message;
  ASSERT_TRUE(database->replace_connection(std::move(*reopened)));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "new.db-wal"));
  EXPECT_EQ(real(*database, "SELECT value FROM global_constants WHERE key = 'planning_horizon_days'"), 45.0);

  auto memory = open_in_memory_database();
  ASSERT_TRUE(memory);
  // The swap above let go of new.db, so it is opened again for the second case: an in-memory
  // handle that takes over a file.
  auto file = open_connection(new_path.string(), file_pragmas);
  ASSERT_TRUE(file);
  ASSERT_TRUE((*memory)->replace_connection(std::move(*file)));
  EXPECT_EQ(text(**memory, "PRAGMA journal_mode"), "wal");
  // new.db was never edited, so the seeded 30 comes back and not the 45 of old.db.
  EXPECT_EQ(real(**memory, "SELECT value FROM global_constants WHERE key = 'planning_horizon_days'"), 30.0);
}
