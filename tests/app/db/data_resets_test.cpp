// The data resets on a vault holding rows everywhere: what each empties, what it keeps, and that a
// refused one changes nothing.

#include "app/db/data_resets.h"
#include "app/db/marketplace_clearing.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <map>
#include <set>

#include "app/db/open.h"
#include "tests/app/db/store_test_support.h"

namespace quillon::db::test {
namespace {

// Tables the cabinet wipe must leave with no rows. The in-memory test counts each one by name, so
// a table listed here must exist in a database from open_in_memory_database too. dds_accounts and
// dds_categories are left out because the wipe leaves rows in them; ledger_reference covers those
// two.
const std::set<std::string> base_cabinet_tables = {
    "normalized_metrics", "orders",          "orders_geo",      "financial_reports", "campaign_stats",
    "stocks_products",    "stocks_sizes_offices", "analytics",  "supplies",          "known_skus",
    "sync_log",           "event_skus",      "event_campaigns", "chart_events",      "dds_fund_allocations",
    "dds_transactions",   "dds_mapping_rules", "dds_counterparties", "plan_values", "product_attributes",
    "metric_day_sums",    "metric_month_sums", "weighted_day_sums", "weighted_month_sums", "report_sales_days",
    "report_sales_owed_days",
};

// The ledger's reference data that the wipe leaves as a new vault has it, each as a query of its
// rows without their ids.
const std::map<std::string, std::string> ledger_reference = {
    {"dds_accounts", "SELECT name, acc_type, sort_order, is_active FROM dds_accounts ORDER BY sort_order, name"},
    {"dds_categories",
     "SELECT COALESCE(parent.name, ''), category.name, category.flow_type, category.pnl_group, category.sort_order "
     "FROM dds_categories category LEFT JOIN dds_categories parent ON parent.id = category.parent_id "
     "ORDER BY 1, 5, 2"},
};

// The ledger's reference rows are those of a new vault.
void expect_new_vault_ledger(Database& database) {
  // The rows are compared with those of a database opened on the spot, so a change to the seeded
  // names or their order needs no edit here.
  auto fresh = open_in_memory_database();
  ASSERT_TRUE(fresh) << fresh.error().message;
  for (const auto& [table, query] : ledger_reference) {
    EXPECT_EQ(rows(database, query), rows(**fresh, query)) << table;
  }
  // The fixed counts catch what the comparison can't: two ledgers that are equally empty or
  // equally short of rows.
  EXPECT_EQ(integer(database, "SELECT count(*) FROM dds_accounts"), 10);
  EXPECT_EQ(integer(database, "SELECT count(*) FROM dds_categories"), 22);
}

// More tables the wipe must empty, checked on the vault file but not in the in-memory test, which
// goes through base_cabinet_tables alone.
const std::set<std::string> migrated_cabinet_tables = {
    "wb_promotion_uploads", "wb_promotion_products", "wb_promotions", "wb_penalties", "wb_warehouse_measurements",
    "wb_deductions", "wb_goods_labeling", "wb_antifraud_orders", "notifications", "wb_reviews", "wb_questions",
    "wb_seller_rating_history", "response_queue", "response_audit", "localization_index_history",
    "wb_warehouse_speed_snapshot", "wb_warehouse_speed_refresh",
};

// Ordering by the rowid of sqlite_master gives the creation order that fill_every_table relies on
// for its references. The name filter drops SQLite's own tables, such as sqlite_sequence, whose
// rows are not under test.
std::vector<std::string> user_tables(Database& database) {
  return rows(database, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY rowid");
}

// The row count of every table.
std::map<std::string, std::int64_t> counts(Database& database) {
  // Keyed by table name, so comparing two of these maps also notices a table that appeared or
  // vanished. It does not notice a row whose values changed.
  std::map<std::string, std::int64_t> counted;
  for (const auto& table : user_tables(database)) {
    counted[table] = integer(database, fmt::format("SELECT count(*) FROM {}", table));
  }
  return counted;
}

// One row in every empty table, its columns that need a value given 1, 1.0 or 'x' by their type.
// Tables come in creation order, parents before children, so 1 is a valid reference.
void fill_every_table(Database& database) {
  for (const auto& table : user_tables(database)) {
    // A table that already has rows, such as the seeded dds_accounts, keeps exactly those. The
    // count is taken at the table's turn, so rows that came in with an earlier insert count as
    // well.
    if (integer(database, fmt::format("SELECT count(*) FROM {}", table)) > 0) continue;
    // Each column arrives as one string of six fields joined by '|': name, type, NOT NULL flag, 1
    // if it has no default, place in the primary key, and number of key columns. A required text
    // column of a table keyed by a single other column reads like "date|TEXT|1|1|0|1".
    const auto columns = rows(database, fmt::format("SELECT name, type, \"notnull\", dflt_value IS NULL, pk, "
                                                    "(SELECT count(*) FROM pragma_table_info('{0}') WHERE pk > 0) "
                                                    "FROM pragma_table_info('{0}')",
                                                    table));
    std::vector<std::string> names;
    std::vector<std::string> values;
    for (const auto& column : columns) {
      std::vector<std::string> parts;
      // Splits at '|' and keeps empty fields, so a column without a declared type still yields six
      // parts. For "id|INTEGER", 10 characters long, the parts end at 2 and at 10; find returns
      // npos for the last one and min brings it down to the size, then at becomes 11 and the loop
      // stops.
      for (std::size_t at = 0, next; at <= column.size(); at = next + 1) {
        next = std::min(column.find('|', at), column.size());
        parts.push_back(column.substr(at, next - at));
      }
      // The names are references into parts, so parts must stay unchanged while they are in use.
      const auto& [name, type, not_null, no_default, pk, pk_count] =
          std::tie(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
      // A sole primary key column declared INTEGER stands for the rowid, and SQLite numbers it
      // itself. In a key of several columns pk_count is above 1, so an INTEGER column there still
      // needs a value.
      const bool rowid_alias = pk == "1" && pk_count == "1" && type == "INTEGER";
      // Key columns count as needed even without NOT NULL, because SQLite lets NULL into most
      // primary keys and the row would then lack a real key.
      const bool needed = (not_null == "1" && no_default == "1") || (pk != "0" && !rowid_alias);
      // The second test matters for a rowid column declared NOT NULL: the line above calls it
      // needed, yet it must be left to SQLite.
      if (!needed || rowid_alias) continue;
      names.push_back(name);
      // "INT" is searched for anywhere in the type, so BIGINT gets 1 as well. Anything unmatched
      // gets 'x', date columns of type TEXT included, so these rows fall in no real date span.
      values.push_back(type.find("INT") != std::string::npos                                ? "1"
                       : type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ? "1.0"
                                                                                              : "'x'");
    }
    // SQL has no form for an empty column list, so a table that needs no values takes DEFAULT
    // VALUES.
    const auto sql = names.empty() ? fmt::format("INSERT INTO {} DEFAULT VALUES", table)
                                   : fmt::format("INSERT INTO {} ({}) VALUES ({})", table, fmt::join(names, ", "),
                                                 fmt::join(values, ", "));
    auto inserted = database.with_connection([&](sqlite::Connection& connection) { return connection.execute(sql); });
    // A failed ASSERT leaves only this helper. When SetUp called it, GoogleTest then skips the
    // test body; a test that calls it directly runs on.
    ASSERT_TRUE(inserted) << sql << ": " << inserted.error().message;
  }
}

// The counts of the rows of the cabinet tables and the funnel's sums, which their triggers empty with them.
const std::set<std::string> row_counts_tables = {"analytics_day_keys", "analytics_day_sums", "analytics_fetch_days",
                                                 "stock_size_day_rows", "stock_product_day_rows", "campaign_day_groups",
                                                 "order_route_days"};

// Gives each test a vault with a row in every table, so that an emptied table can be told from one
// that was kept.
class Resets : public StoreTest {
 protected:
  void SetUp() override { fill_every_table(db()); }
};

TEST_F(Resets, TheCabinetWipeEmptiesTheCabinetsTablesSeedsTheLedgerAndKeepsEveryOther) {
  // The user's own account and category, and a seeded one renamed.
  run("INSERT INTO dds_accounts (name, acc_type) VALUES ('Мой счёт', 'bank');"
      "INSERT INTO dds_categories (name) VALUES ('Моя статья');"
      "UPDATE dds_accounts SET name = 'Переименован' WHERE id = (SELECT min(id) FROM dds_accounts)");
  const auto before = counts(db());
  // Without a row in every table beforehand, a count of 0 afterwards would prove nothing, and a
  // kept table could pass while empty.
  ASSERT_TRUE(std::all_of(before.begin(), before.end(), [](const auto& entry) { return entry.second > 0; }));
  auto wiped = wipe_cabinet_tables(db());
  ASSERT_TRUE(wiped) << wiped.error().message;
  for (const auto& [table, count] : counts(db())) {
    // The ledger's reference tables neither keep their count nor drop to 0: the user's account and
    // category go and the seeded rows stay. expect_new_vault_ledger checks them by content
    // instead.
    if (ledger_reference.contains(table)) continue;
    // A table in none of the three sets must keep its count. A new table that the wipe empties
    // therefore fails here until it is added to one of them.
    const bool cabinet = base_cabinet_tables.contains(table) || migrated_cabinet_tables.contains(table) ||
                         row_counts_tables.contains(table);
    EXPECT_EQ(count, cabinet ? 0 : before.at(table)) << table;
  }
  // The loop above walks the tables that exist, so a listed name with no table behind it would go
  // unnoticed without this check.
  for (const auto& table : migrated_cabinet_tables) EXPECT_TRUE(before.contains(table)) << table;
  expect_new_vault_ledger(db());

  // A second opening of the same file shows that the wipe reached the file and that opening it
  // again neither doubles nor alters the ledger's seeded rows.
  auto reopened = open_database(path());
  ASSERT_TRUE(reopened) << reopened.error().message;
  expect_new_vault_ledger(**reopened);
}

TEST_F(Resets, AFailedCabinetWipeKeepsEveryRow) {
  // The trigger fires per deleted row, so it needs the row that SetUp put into product_attributes.
  // ABORT by itself undoes only the failing statement; the unchanged counts below show that the
  // deletions made around it are undone too.
  run("CREATE TRIGGER stop_wipe BEFORE DELETE ON product_attributes BEGIN SELECT RAISE(ABORT, 'stop'); END");
  const auto before = counts(db());
  auto wiped = wipe_cabinet_tables(db());
  ASSERT_FALSE(wiped);
  EXPECT_EQ(wiped.error().message, "stop");
  EXPECT_EQ(counts(db()), before);
}

TEST(CabinetWipeOnThePlaceholder, EmptiesTheBaseTables) {
  auto database = open_in_memory_database();
  ASSERT_TRUE(database) << database.error().message;
  fill_every_table(**database);
  auto wiped = wipe_cabinet_tables(**database);
  ASSERT_TRUE(wiped) << wiped.error().message;
  for (const auto& table : base_cabinet_tables) {
    EXPECT_EQ(integer(**database, fmt::format("SELECT count(*) FROM {}", table)), 0) << table;
  }
  expect_new_vault_ledger(**database);
  // fill_every_table passed this table over because it was already seeded, so 4 is the count of a
  // new database.
  EXPECT_EQ(integer(**database, "SELECT count(*) FROM global_constants"), 4);
}

TEST_F(Resets, ClearingMarketplaceDataKeepsAttributesChartEventsAndTheLedger) {
  const auto before = counts(db());
  auto cleared = clear_marketplace_data(db());
  ASSERT_TRUE(cleared) << cleared.error().message;
  // plan_values is emptied here although chart_events, product_attributes and the ledger stay. Any
  // table missing from this set must keep its count.
  const std::set<std::string> emptied = {"normalized_metrics", "orders",   "orders_geo",           "financial_reports",
                                         "campaign_stats",     "stocks_products", "stocks_sizes_offices", "analytics",
                                         "supplies",           "plan_values", "known_skus",          "sync_log",
                                         "metric_day_sums",    "metric_month_sums", "weighted_day_sums",
                                         "weighted_month_sums", "report_sales_days", "report_sales_owed_days",
                                         "analytics_day_keys", "analytics_day_sums", "analytics_fetch_days",
                                         "stock_size_day_rows", "stock_product_day_rows", "campaign_day_groups",
                                         "order_route_days"};
  for (const auto& [table, count] : counts(db())) {
    // The metric sums are kept again, of the empty table.
    if (table == "metric_sums_state") continue;
    EXPECT_EQ(count, emptied.contains(table) ? 0 : before.at(table)) << table;
  }
  // A single "1" means that the table holds exactly one row and that its built_through is NULL,
  // which a row count could not tell.
  EXPECT_EQ(rows("SELECT built_through IS NULL FROM metric_sums_state"), std::vector<std::string>{"1"});
}

TEST_F(Resets, ClearingTheLedgerDeletesTransactionsAndAllocationsOnly) {
  // SetUp already left one transaction and one allocation. The two transactions added here take
  // ids 2 and 3, and the allocation refers to the first of them.
  run("INSERT INTO dds_transactions (date, direction, amount) VALUES ('2024-01-02', 'income', 5), "
      "('2024-01-03', 'expense', 6);"
      "INSERT INTO dds_fund_allocations (transaction_id, fund_account_id, amount) VALUES (2, 1, 3);");
  const auto before = counts(db());
  ASSERT_EQ(before.at("dds_transactions"), 3);
  auto cleared = clear_dds_data(db());
  ASSERT_TRUE(cleared) << cleared.error().message;
  // The result counts transactions alone: 3 of them went, while the 2 allocations deleted with
  // them are not added in.
  EXPECT_EQ(*cleared, 3);
  for (const auto& table : {"dds_accounts", "dds_categories", "dds_counterparties", "dds_mapping_rules"}) {
    EXPECT_EQ(integer(fmt::format("SELECT count(*) FROM {}", table)), before.at(table)) << table;
  }
  EXPECT_EQ(integer("SELECT count(*) FROM dds_fund_allocations"), 0);
  // Clearing an empty ledger succeeds with 0; the -1 keeps a failure from passing for that.
  EXPECT_EQ(clear_dds_data(db()).value_or(-1), 0);
}

class SpanDeletion : public StoreTest {
 protected:
  // Against the span 10 to 20 March used below, run 1 reaches past both ends, run 2 overlaps the
  // start, run 3 lies inside and run 4 has no dates. Report 2 carries a time on the last day, and
  // as text it sorts after '2024-03-20'. The other rows sit on the days just outside the span or
  // in tables the deletion leaves alone.
  void SetUp() override {
    run("INSERT INTO sync_log (started_at, finished_at, status, message, date_from, date_to) VALUES "
        "('2024-04-01 10:00:00', '2024-04-01 10:05:00', 'success', 'OK', '2024-03-01', '2024-03-31'),"
        "('2024-04-02 10:00:00', NULL, 'running', '', '2024-02-25', '2024-03-12'),"
        "('2024-04-03 10:00:00', '2024-04-03 10:01:00', 'error', 'e', '2024-03-12', '2024-03-15'),"
        "('2024-04-04 10:00:00', '2024-04-04 10:01:00', 'success', 'OK', NULL, NULL);"
        "INSERT INTO financial_reports (rrd_id, rr_dt) VALUES (1, '2024-03-20'), (2, '2024-03-20T23:10:00'), "
        "(3, '2024-03-21'), (4, '2024-03-09');"
        "INSERT INTO plan_values (date, product_id, plan_metric) VALUES ('2024-03-10', 1, 'm'), ('2024-03-21', 1, 'm');"
        "INSERT INTO orders_geo (date, nm_id, srid) VALUES ('2024-03-15', 1, 's');"
        "INSERT INTO supplies (wb_supply_id, create_date) VALUES (1, '2024-03-15');"
        "INSERT INTO known_skus (nm_id) VALUES (1);");
  }
  // NULLs are written out as 'NULL' or '-', so they can't be mistaken for empty text such as the
  // message of run 2.
  std::vector<std::string> log() {
    return rows("SELECT id, started_at, ifnull(finished_at, 'NULL'), status, message, ifnull(date_from, '-'), "
                "ifnull(date_to, '-') FROM sync_log ORDER BY id");
  }
};

TEST_F(SpanDeletion, CutsTheSpanOutOfTheLogAndDeletesItsRows) {
  auto deleted = delete_data_between(db(), "2024-03-10", "2024-03-20");
  ASSERT_TRUE(deleted) << deleted.error();
  // Run 1 is replaced by two new rows, 1 to 9 March and 21 to 31 March, which copy its times,
  // status and message. Run 2 keeps its part up to 9 March and has no right part, as it ended on
  // the 12th. Run 3 is gone, and run 4 keeps even its id.
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "4|2024-04-04 10:00:00|2024-04-04 10:01:00|success|OK|-|-",
                       "5|2024-04-01 10:00:00|2024-04-01 10:05:00|success|OK|2024-03-01|2024-03-09",
                       "6|2024-04-01 10:00:00|2024-04-01 10:05:00|success|OK|2024-03-21|2024-03-31",
                       "7|2024-04-02 10:00:00|NULL|running||2024-02-25|2024-03-09",
                   }));
  // Report 2, from 23:10 on the last day, goes with report 1: the end of the span takes in the
  // whole day.
  EXPECT_EQ(rows("SELECT rrd_id FROM financial_reports ORDER BY rrd_id"), (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(rows("SELECT date FROM plan_values"), (std::vector<std::string>{"2024-03-21"}));
  EXPECT_EQ(integer("SELECT (SELECT count(*) FROM orders_geo) + (SELECT count(*) FROM supplies) + "
                    "(SELECT count(*) FROM known_skus)"),
            3);
}

// A single day's run that noted its passes stays in its place, which orders what settles them, with
// its passes and its day, but covers nothing any more; one that noted none goes.
TEST_F(SpanDeletion, KeepsWhatTheDaysPassesOweAndHad) {
  run("DELETE FROM sync_log; INSERT INTO sync_log (started_at, status, message, date_from, date_to, passes) VALUES "
      "('a', 'partial', 'p', '2024-03-14', '2024-03-14', '{\"owed\":[\"compliance\"]}'),"
      "('b', 'success', 'OK', '2024-03-15', '2024-03-15', '{\"had\":[\"reputation\"]}'),"
      "('c', 'success', 'OK', '2024-03-16', '2024-03-16', ''),"
      "('d', 'partial', 'p', '2024-03-22', '2024-03-22', '{\"owed\":[\"reputation\"]}')");
  // The ids are read rather than written out, since they depend on the rows inserted and deleted
  // before. Finding them unchanged afterwards shows the rows were updated in place, not inserted
  // anew.
  const auto ids = rows("SELECT id FROM sync_log WHERE started_at IN ('a', 'b', 'd') ORDER BY id");
  ASSERT_TRUE(delete_data_between(db(), "2024-03-10", "2024-03-20"));
  EXPECT_EQ(rows("SELECT id FROM sync_log ORDER BY id"), ids);
  // Covering nothing is stored as a NULL date_to, while date_from still names the day. Run d lies
  // after the span and keeps both dates.
  EXPECT_EQ(rows("SELECT started_at, status, date_from, ifnull(date_to, '-'), passes FROM sync_log ORDER BY id"),
            (std::vector<std::string>{
                R"(a|partial|2024-03-14|-|{"owed":["compliance"]})",
                R"(b|success|2024-03-15|-|{"had":["reputation"]})",
                R"(d|partial|2024-03-22|2024-03-22|{"owed":["reputation"]})",
            }));
  // Deleted again, the kept rows stay as they are.
  ASSERT_TRUE(delete_data_between(db(), "2024-03-14", "2024-03-14"));
  EXPECT_EQ(integer("SELECT count(*) FROM sync_log"), 3);
}

TEST_F(SpanDeletion, KeepsTheLeftPartAcrossALeapDay) {
  // The left part must end on the day before 1 March, which in 2024 is 29 February. The run ends
  // before the span does, so no right part may appear.
  run("DELETE FROM sync_log; INSERT INTO sync_log (started_at, status, date_from, date_to) "
      "VALUES ('s', 'success', '2024-02-25', '2024-03-05')");
  ASSERT_TRUE(delete_data_between(db(), "2024-03-01", "2024-03-31"));
  EXPECT_EQ(rows("SELECT date_from, date_to FROM sync_log"), (std::vector<std::string>{"2024-02-25|2024-02-29"}));
}

TEST_F(SpanDeletion, ABadDateDeletesNothing) {
  const auto before = counts(db());
  // The log is compared row by row as well, because a cut run could change its dates without
  // changing the number of rows.
  const auto logged = log();
  struct Case {
    std::string_view from;
    std::string_view to;
    std::string_view answer;
  };
  // In turn: a stray letter, an empty date, a day the calendar lacks, a bad end date after a good
  // start, and two good dates in the wrong order. The message quotes whichever date was refused.
  for (const auto& [from, to, answer] : std::vector<Case>{
           {"2024-03-1x", "2024-03-20", "Неверная дата: 2024-03-1x (ожидается ГГГГ-ММ-ДД)"},
           {"", "2024-03-20", "Неверная дата:  (ожидается ГГГГ-ММ-ДД)"},
           {"2024-02-30", "2024-03-20", "Неверная дата: 2024-02-30 (ожидается ГГГГ-ММ-ДД)"},
           {"2024-03-10", "20.03.2024", "Неверная дата: 20.03.2024 (ожидается ГГГГ-ММ-ДД)"},
           {"2024-03-20", "2024-03-10", "Дата начала не может быть позже даты окончания"},
       }) {
    auto deleted = delete_data_between(db(), from, to);
    ASSERT_FALSE(deleted) << from << " " << to;
    EXPECT_EQ(deleted.error(), answer);
  }
  EXPECT_EQ(counts(db()), before);
  EXPECT_EQ(log(), logged);
}

TEST_F(SpanDeletion, AFailureLeavesEveryTableAsItWas) {
  // Cutting the span out of run 1 has to insert its remaining parts, and the trigger refuses them.
  // The rows in the other tables must then still be there, so the whole deletion stands or falls
  // together.
  run("CREATE TRIGGER stop_log BEFORE INSERT ON sync_log BEGIN SELECT RAISE(ABORT, 'no log'); END");
  const auto before = counts(db());
  auto deleted = delete_data_between(db(), "2024-03-10", "2024-03-20");
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error(), "no log");
  EXPECT_EQ(counts(db()), before);
}

}  // namespace
}  // namespace quillon::db::test
