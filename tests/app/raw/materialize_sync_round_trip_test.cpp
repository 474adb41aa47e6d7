// The round trip through a real synchronisation: a one-day interval run with its compliance pass
// and a supply run against the fake marketplace fill the tables and the raw store; after the
// seller's rows of the eleven rebuilt tables are deleted, the materialisation brings back the rows
// the runs wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/raw/materialize_test_support.h"
#include "tests/app/sync/range_test_support.h"

namespace quillon::app::testing {
namespace {

using test::rebuilt_table_queries;

const std::vector<std::string_view> compliance_tables{"wb_penalties", "wb_warehouse_measurements", "wb_deductions",
                                                      "wb_goods_labeling", "wb_antifraud_orders"};

// The row without its first or its last "|"-separated field.
std::string without_first_field(const std::string& row) { return row.substr(row.find('|') + 1); }
std::string without_last_field(const std::string& row) { return row.substr(0, row.rfind('|')); }

class MaterializeAfterSync : public RangeSyncTest {
 protected:
  // The rows of every rebuilt table, without what a rebuild sets anew: the `date` of the analytics
  // rows (the stock-derived ones take the day of the rebuild) and the `synced_at` of the compliance
  // rows (the fetch time of their stored copy in place of the run's time).
  std::vector<std::vector<std::string>> table_rows() {
    std::vector<std::vector<std::string>> all;
    for (const auto& [table, sql] : rebuilt_table_queries) {
      auto found = rows(sql);
      if (table == "analytics") std::ranges::transform(found, found.begin(), without_first_field);
      if (std::ranges::find(compliance_tables, table) != compliance_tables.end()) {
        std::ranges::transform(found, found.begin(), without_last_field);
      }
      all.push_back(std::move(found));
    }
    return all;
  }

  std::vector<std::string> analytics_dates() { return rows("SELECT date, count(*) FROM analytics GROUP BY date"); }
};

TEST_F(MaterializeAfterSync, DeletedRowsComeBackAsTheRunsWroteThem) {
  script_orders_of("2024-05-14", 1);
  ASSERT_TRUE(sync("2024-05-14", "2024-05-14", R"({"load_compliance":true})").ok);
  ASSERT_TRUE(harness_.invoke("sync_supplies", R"({"daysBack":null})").ok);
  const auto synced = table_rows();
  for (std::size_t i = 0; i < rebuilt_table_queries.size(); ++i) {
    EXPECT_FALSE(synced[i].empty()) << rebuilt_table_queries[i].first;
  }
  // The funnel rows are dated by their day, the stock-derived ones by the day of the run (UTC).
  EXPECT_EQ(analytics_dates(), (std::vector<std::string>{"2024-05-14|42", "2024-05-15|3"}));

  for (const std::string_view table : test::rebuilt_tables) {
    run("DELETE FROM " + std::string(table) + " WHERE seller_id = 1");
  }
  range_clock_.advance(24h);
  const auto report = test::materialize_report(harness_.invoke("materialize_from_raw", "{}"));

  EXPECT_EQ(table_rows(), synced);
  EXPECT_EQ(analytics_dates(), (std::vector<std::string>{"2024-05-14|42", "2024-05-16|3"}));
  for (const std::string_view table : compliance_tables) {
    EXPECT_EQ(integer("SELECT count(*) FROM " + std::string(table) +
                      " LEFT JOIN raw_index ON sha256 = raw_ref_sha WHERE synced_at IS NOT fetched_at"),
              0)
        << table;
  }
  ASSERT_EQ(report.per_class.size(), 11u);
  for (const auto& stats : report.per_class) {
    EXPECT_FALSE(stats.skipped_empty) << table_class_name(stats.table_class);
    EXPECT_TRUE(stats.errors.empty()) << table_class_name(stats.table_class);
  }
  EXPECT_EQ(report.total_errors, 0u);
  EXPECT_TRUE(report.normalized_metrics_recomputed);
  // The fake's report lines are all of 2025-03-05.
  EXPECT_EQ(report.normalized_metrics_date_range, (std::pair<std::string, std::string>{"2025-03-05", "2025-03-05"}));
}

// Each order row with what it was made of, by order day and product.
constexpr std::string_view orders_sql =
    "SELECT date, nm_id, product_name, quantity, total_price, warehouse, region, order_type, seller_id FROM orders "
    "ORDER BY date, nm_id";

TEST_F(MaterializeAfterSync, AnOrderDayHoldsTheSalesOfEveryRunAsOneRunOverTheDaysAndARebuildDo) {
  // Two orders placed on 2024-05-11: one sold in the report of the 13th, two days later, the other in
  // the report of the 14th.
  const Sale first{601, "2024-05-13", "2024-05-11T09:00:00Z", 7};
  const Sale second{602, "2024-05-14", "2024-05-11T15:00:00Z", 8};
  script_finance({sales_report({first})});
  ASSERT_TRUE(sync("2024-05-13", "2024-05-13").ok);
  script_finance({sales_report({second})});
  ASSERT_TRUE(sync("2024-05-14", "2024-05-14").ok);
  const auto daily = rows(orders_sql);
  EXPECT_EQ(daily, (std::vector<std::string>{"2024-05-11|7|Мини-печи|1|399.68|Коледино|Россия|sale|1",
                                             "2024-05-11|8|Мини-печи|1|399.68|Коледино|Россия|sale|1"}));

  const auto report =
      test::materialize_report(harness_.invoke("materialize_from_raw", R"({"classes":["financial_reports"]})"));
  EXPECT_TRUE(report.per_class.at(0).errors.empty());
  EXPECT_EQ(rows(orders_sql), daily);

  // One run over both days, on a vault that has neither.
  run("DELETE FROM financial_reports; DELETE FROM orders; DELETE FROM raw_index;");
  script_finance({sales_report({first, second})});
  ASSERT_TRUE(sync("2024-05-13", "2024-05-14").ok);
  EXPECT_EQ(rows(orders_sql), daily);
}

}  // namespace
}  // namespace quillon::app::testing
