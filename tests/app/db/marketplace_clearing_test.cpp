// The clearing of the marketplace tables in steps: the log first, every step told, the metric rows
// and their sums going together, and a refused step ending it with the tables before it empty and
// its own as it was.

#include "app/db/marketplace_clearing.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "tests/app/db/store_test_support.h"

namespace quillon::db::test {
namespace {

class MarketplaceClearing : public StoreTest {
 protected:
  // 12,000 metric rows and 5,000 finance lines, more than a first step deletes; a row in the log.
  MarketplaceClearing() {
    run("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 11999) "
        "INSERT INTO normalized_metrics (date, product_id, metric, value) "
        "SELECT printf('2024-05-%02d', 1 + i % 30), i / 30, 'выкупы_руб', i FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999) "
        "INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, doc_type_name, quantity) "
        "SELECT i + 1, printf('2024-05-%02d', 1 + i % 30), 1 + i % 7, 'Продажа', 1 FROM n;"
        "INSERT INTO sync_log (started_at, status, date_from, date_to) VALUES ('x', 'success', '2024-05-01', '2024-05-30')");
  }
  std::int64_t rows_in(std::string_view table) { return integer(fmt::format("SELECT count(*) FROM {}", table)); }
};

TEST_F(MarketplaceClearing, TheLogGoesFirstAndEveryStepIsTold) {
  std::vector<std::string> told;
  std::vector<std::string> sums_at_each_step;
  const auto cleared = clear_marketplace_data(db(), [&](const ClearingStep& step) {
    told.push_back(fmt::format("{} {}/{} {}", step.table, step.table_number, step.tables, step.rows_deleted));
    sums_at_each_step.push_back(
        std::to_string(integer("SELECT (SELECT count(*) FROM metric_sums_state) + (SELECT count(*) FROM metric_day_sums "
                               "WHERE NOT EXISTS (SELECT 1 FROM normalized_metrics))")));
  });
  ASSERT_TRUE(cleared) << cleared.error().message;
  ASSERT_EQ(told.size(), 24u);
  EXPECT_EQ(std::vector<std::string>(told.begin(), told.begin() + 4),
            (std::vector<std::string>{"sync_log 1/12 0", "sync_log 1/12 1", "normalized_metrics 2/12 0",
                                      "normalized_metrics 2/12 12000"}));
  EXPECT_EQ(told[7], "financial_reports 4/12 5000");
  EXPECT_EQ(told.back(), "known_skus 12/12 0");
  // The sums are kept at every step, and none outlives the rows it sums.
  EXPECT_EQ(sums_at_each_step, std::vector<std::string>(told.size(), "1"));
  for (std::string_view table : {"normalized_metrics", "financial_reports", "sync_log", "report_sales_days",
                                 "report_sales_owed_days", "metric_day_sums"}) {
    EXPECT_EQ(rows_in(table), 0) << table;
  }
  EXPECT_EQ(rows("SELECT built_through IS NULL FROM metric_sums_state"), std::vector<std::string>{"1"});
}

TEST_F(MarketplaceClearing, ARefusedStepEndsItWithTheTablesBeforeEmpty) {
  run("CREATE TRIGGER keep_lines BEFORE DELETE ON financial_reports WHEN OLD.rrd_id = 4000 "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const auto cleared = clear_marketplace_data(db());
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error().message, "refused");
  EXPECT_EQ(rows_in("sync_log") + rows_in("normalized_metrics") + rows_in("orders"), 0);
  EXPECT_EQ(rows_in("financial_reports"), 5000);
  EXPECT_GT(rows_in("report_sales_owed_days"), 0);
  EXPECT_EQ(rows_in("metric_sums_state"), 1);
}

}  // namespace
}  // namespace quillon::db::test
