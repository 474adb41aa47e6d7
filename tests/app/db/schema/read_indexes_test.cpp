// The indexes made at open for the order patterns, the rewrite of an order day from the stored
// report and the dashboard's SKU list: the statements they serve are planned on them (a partial
// index is used only while the statement keeps its WHERE word for word), and a file that lacks them
// gets them at its next open; a file that holds the index no read needs any more loses it. The
// profit and loss reads a day of the report through the rr_dt index.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "app/analytics/pnl/pnl_aggregate.h"
#include "app/analytics/reads/order_patterns.h"
#include "app/db/open.h"
#include "app/db/schema/init_schema.h"
#include "app/raw/order_days.h"
#include "tests/app/db/db_test_support.h"

using namespace quillon;
using namespace quillon::db;
using namespace quillon::db::test;

namespace {

// The query plan of `sql` for May 2024 (or for `params`), its detail lines joined.
std::string plan_of(Database& database, const std::string& sql,
                    const std::vector<sqlite::Param>& params = {"2024-05-01", "2024-05-31"}) {
  auto details = database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows("EXPLAIN QUERY PLAN " + sql, std::span<const sqlite::Param>(params),
                                 [](const sqlite::Row& row) { return row.get<std::string>(3); });
  });
  EXPECT_TRUE(details) << details.error().message;
  std::string plan;
  for (const std::string& detail : details.value_or(std::vector<std::string>{})) plan += detail + "\n";
  return plan;
}

constexpr std::string_view read_index_names =
    "SELECT name FROM sqlite_master WHERE name IN "
    "('idx_fr_sale_order_day', 'idx_orders_kept_day', 'idx_nm_product_name') ORDER BY name";

}  // namespace

TEST(ReadIndexes, ThePatternsOfAllProductsReadAPeriodFromTheirCoveringIndexes) {
  auto database = open_in_memory_database();
  ASSERT_TRUE(database) << database.error().message;
  const auto [by_hour, by_date] = analytics::orders_dt_stats_statements(false);
  EXPECT_NE(plan_of(**database, by_hour).find("COVERING INDEX idx_fr_sale_order_day"), std::string::npos)
      << plan_of(**database, by_hour);
  const std::string plan = plan_of(**database, by_date);
  EXPECT_NE(plan.find("COVERING INDEX idx_orders_kept_day"), std::string::npos) << plan;
  // The dates are grouped in the index's order, without sorting the period's orders.
  EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
}

TEST(ReadIndexes, AnOrderDaysStoredSalesAreFoundByTheirOrderDay) {
  auto database = open_in_memory_database();
  ASSERT_TRUE(database) << database.error().message;
  const std::string plan = plan_of(**database, raw::stored_sales_sql(false), {"2024-05-02"});
  EXPECT_NE(plan.find("USING INDEX idx_fr_sale_day"), std::string::npos) << plan;
  // The index gives the lines in storage order.
  EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
}

TEST(ReadIndexes, AFileWithoutThemGetsThemAtItsNextOpen) {
  TempFolder folder;
  const auto path = folder.path() / "primary.db";
  auto database = open_or_fail(path);
  ASSERT_TRUE(database);
  ASSERT_TRUE(database->with_connection([](sqlite::Connection& connection) {
    return connection.execute_batch(
        "INSERT INTO orders (date, nm_id, total_price) VALUES ('2024-05-02', 7, 100);"
        "DROP INDEX idx_fr_sale_order_day; DROP INDEX idx_orders_kept_day; DROP INDEX idx_nm_product_name;");
  }));
  EXPECT_TRUE(rows(*database, read_index_names).empty());
  database.reset();

  database = open_or_fail(path);
  ASSERT_TRUE(database);
  EXPECT_EQ(rows(*database, read_index_names),
            (std::vector<std::string>{"idx_fr_sale_order_day", "idx_nm_product_name", "idx_orders_kept_day"}));
  EXPECT_EQ(integer(*database, "SELECT count(*) FROM orders INDEXED BY idx_orders_kept_day "
                               "WHERE date >= '2024-05-01' AND is_cancel = 0"),
            1);
}

TEST(ReadIndexes, TheProfitAndLossReadsADayThroughTheReportDayIndex) {
  auto database = open_in_memory_database();
  ASSERT_TRUE(database) << database.error().message;
  const std::string plan =
      plan_of(**database, std::string(analytics::pnl_day_sql), {"2024-05-02", analytics::day_end("2024-05-02")});
  // The day's own index, or the bounds on `rr_dt` through theirs: either reads the day's lines alone.
  EXPECT_NE(plan.find("SEARCH financial_reports USING INDEX idx_fr_rr_d"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("SCAN financial_reports"), std::string::npos) << plan;
}

TEST(ReadIndexes, EveryReadAndDeletionByTheReportDayTakesARangeOfAnIndex) {
  auto database = open_in_memory_database();
  ASSERT_TRUE(database) << database.error().message;
  // The overspend's read of a month of charges with their orders' districts, and the orders' routes of a month.
  const std::string charges =
      "SELECT nm_id, office_name, delivery_rub, order_district FROM financial_reports "
      "WHERE supplier_oper_name = 'Логистика' AND report_type = 1 "
      "AND substr(rr_dt, 1, 10) >= ?1 AND substr(rr_dt, 1, 10) <= ?2";
  const std::string orders =
      "SELECT nm_id, warehouse, oblast_okrug_name FROM orders_geo WHERE date >= ?1 AND date <= ?2 "
      "AND is_cancel = 0 AND (country_name = 'Россия' OR country_name = '')";
  for (const std::string& sql : {
           std::string("SELECT count(*) FROM financial_reports WHERE substr(rr_dt, 1, 10) >= ?1 AND substr(rr_dt, 1, 10) <= ?2"),
           std::string("DELETE FROM financial_reports WHERE substr(rr_dt, 1, 10) >= ?1 AND substr(rr_dt, 1, 10) <= ?2"),
           charges,
       }) {
    EXPECT_NE(plan_of(**database, sql).find("SEARCH financial_reports USING "), std::string::npos)
        << sql << "\n" << plan_of(**database, sql);
  }
  // A month that ends before the period does leaves its last day out.
  for (const std::string& sql : {charges, charges.substr(0, charges.size() - 4) + "< ?2"}) {
    EXPECT_NE(plan_of(**database, sql).find("COVERING INDEX idx_fr_logistics_charges_day"), std::string::npos)
        << plan_of(**database, sql);
  }
  EXPECT_NE(plan_of(**database, orders).find("COVERING INDEX idx_og_day_routes"), std::string::npos)
      << plan_of(**database, orders);
}

TEST(ReadIndexes, TheIndexesNoReadNeedsGoAtTheNextOpen) {
  auto opened = open_in_memory_database();
  ASSERT_TRUE(opened) << opened.error().message;
  Database& database = **opened;
  ASSERT_TRUE(database.with_connection([](sqlite::Connection& connection) {
    return connection.execute_batch(
        "CREATE INDEX idx_nm_product ON normalized_metrics(product_id);"
        "CREATE INDEX idx_fr_logistics_day ON financial_reports(substr(rr_dt, 1, 10), srid, nm_id, office_name)");
  }));
  // What every open runs.
  ASSERT_TRUE(init_schema(database));
  EXPECT_TRUE(rows(database, "SELECT name FROM sqlite_master WHERE name = 'idx_fr_logistics_day'").empty());
  EXPECT_EQ(rows(database, "SELECT name FROM sqlite_master WHERE name LIKE 'idx_nm_%' ORDER BY name"),
            (std::vector<std::string>{"idx_nm_date", "idx_nm_product_day", "idx_nm_product_name", "idx_nm_units_day"}));
  // The reads by product take the product-and-day index, covering as the one that went.
  for (const std::string sql : {"SELECT MIN(product_id) FROM normalized_metrics WHERE product_id > 7",
                                "SELECT count(*) FROM normalized_metrics WHERE product_id = 7"}) {
    EXPECT_NE(plan_of(database, sql, {}).find("COVERING INDEX idx_nm_product_day"), std::string::npos)
        << plan_of(database, sql, {});
  }
}

TEST(ReadIndexes, TheOpeningBalancesWalkTheAccountsIndexWhileAPeriodsFlowsKeepTheDateIndex) {
  auto database = open_in_memory_database();
  ASSERT_TRUE(database) << database.error().message;
  // The accounts overview's opening balances (app/ledger/reports/accounts_overview.cpp).
  const std::string balances =
      "SELECT account_id, total(CASE WHEN direction = 'income' THEN amount "
      "WHEN direction IN ('expense', 'transfer') THEN -amount ELSE 0 END), "
      "to_account_id, total(CASE WHEN direction = 'transfer' THEN amount ELSE 0 END) "
      "FROM dds_transactions WHERE payment_status = 'paid' AND date < ?1 GROUP BY account_id, to_account_id";
  const std::string plan = plan_of(**database, balances, {"2024-05-01"});
  EXPECT_NE(plan.find("COVERING INDEX idx_dds_tx_paid_flows"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  for (const std::string sql : {
           "SELECT account_id, substr(date,1,7) AS period, SUM(amount) FROM dds_transactions WHERE date >= ?1 "
           "AND date <= ?2 AND payment_status = 'paid' AND account_id IS NOT NULL GROUP BY account_id, period",
           "SELECT COALESCE(SUM(amount), 0) FROM dds_transactions WHERE date >= ?1 AND date <= ?2 "
           "AND payment_status = 'paid'",
       }) {
    EXPECT_NE(plan_of(**database, sql).find("USING INDEX idx_dds_tx_date"), std::string::npos) << plan_of(**database, sql);
  }
}
