// The check of the kept sums against the rows: none differs after the writers' changes; a row
// written, changed or deleted past the sums, or a kept cell changed, shows as the cells it touches
// (a day cell, a product's month cell, a weighted mean's parts); nothing is checked while the sums
// are not kept.

#include "app/analytics/store/metric_sums/sums_check.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/analytics/store/metric_sums/sums_state.h"
#include "app/analytics/store/normalized_metrics.h"
#include "tests/app/analytics/analytics_store_support.h"

namespace quillon::analytics::test {
namespace {

using Rows = std::vector<NormalizedMetricRow>;

NormalizedMetricRow metric(std::string date, std::int64_t product, std::string key, double value) {
  return {std::move(date), product, "Товар", std::move(key), value, "руб", "fin_report"};
}

class SumsCheckTest : public AnalyticsStoreTest {
 protected:
  void SetUp() override {
    AnalyticsStoreTest::SetUp();
    ok(insert_normalized_metric(
        db(), Rows{metric("2024-03-30", 7, "выкупы_руб", 1000), metric("2024-03-30", 7, "маржинальность_валовая_(без рекламы)_pct", 20),
                   metric("2024-03-31", 7, "выкупы_руб", 400), metric("2024-03-31", 9, "хранение_руб", 5),
                   metric("2024-04-01", 9, "хранение_руб", 7)}));
  }

  SumsCheck check() {
    SumsCheck checked;
    ok(db().with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      auto read = check_kept_sums(connection);
      if (!read) return std::unexpected(read.error());
      checked = std::move(*read);
      return {};
    }));
    return checked;
  }
};

TEST_F(SumsCheckTest, SumsKeptByTheWritersMatchTheirRows) {
  const SumsCheck checked = check();
  EXPECT_TRUE(checked.kept);
  EXPECT_EQ(checked.cells_differing, 0);
  EXPECT_TRUE(checked.first_differences.empty());
}

TEST_F(SumsCheckTest, WhatChangedPastTheSumsShowsAsTheCellsItTouches) {
  struct Case {
    const char* what;
    const char* sql;
    std::int64_t cells;  // the day cells, month cells and weighted parts that differ
    const char* first;   // the first difference told
  };
  const Case cases[] = {
      {"a value changed", "UPDATE normalized_metrics SET value = 6 WHERE date = '2024-04-01'", 2,
       "metric_day_sums 2024-04-01 хранение_руб: хранится 7 7 49 (строк: 1), по строкам 6 6 36 (строк: 1)"},
      {"a row deleted", "DELETE FROM normalized_metrics WHERE date = '2024-03-31' AND product_id = 9", 2,
       "metric_day_sums 2024-03-31 хранение_руб: хранится 5 5 25 (строк: 1), по строкам ничего"},
      {"a row added", "INSERT INTO normalized_metrics (date, product_id, metric, value) VALUES ('2024-05-02', 3, 'x', 1)",
       2, "metric_day_sums 2024-05-02 x: хранится ничего, по строкам 1 1 1 (строк: 1)"},
      {"a weight changed", "UPDATE normalized_metrics SET value = 10 WHERE date = '2024-03-30' AND metric = 'выкупы_руб'",
       4, nullptr},
      {"a kept cell changed", "UPDATE metric_day_sums SET rows = 2 WHERE date = '2024-03-31' AND metric = 'выкупы_руб'",
       1, "metric_day_sums 2024-03-31 выкупы_руб: хранится 400 400 160000 (строк: 2), по строкам 400 400 160000 (строк: 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run("SAVEPOINT tampered");
    run(c.sql);
    const SumsCheck checked = check();
    run("ROLLBACK TO tampered; RELEASE tampered");
    EXPECT_EQ(checked.cells_differing, c.cells);
    ASSERT_FALSE(checked.first_differences.empty());
    if (c.first) EXPECT_EQ(checked.first_differences.front(), c.first);
  }
  EXPECT_EQ(check().cells_differing, 0);
}

TEST_F(SumsCheckTest, SumsNotKeptAreNotChecked) {
  ok(db().with_connection(forget_sums));
  run("UPDATE normalized_metrics SET value = 1");
  const SumsCheck checked = check();
  EXPECT_FALSE(checked.kept);
  EXPECT_EQ(checked.cells_differing, 0);
}

}  // namespace
}  // namespace quillon::analytics::test
