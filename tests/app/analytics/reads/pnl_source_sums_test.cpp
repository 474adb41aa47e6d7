// The profit-and-loss source sums: the net revenue of a span of the realization report on a held
// connection, and the sums, count and lookup over the materialisation's own rows.

#include "app/analytics/reads/pnl_source_sums.h"

#include <vector>

#include "app/analytics/store/financial_reports.h"
#include "tests/app/analytics/analytics_store_support.h"

namespace quillon::analytics {
namespace {

// The defaults describe a line that counts, so a test spells out a product or a report type just
// to make a line drop out.
struct ReportLine {
  std::string rr_dt;
  std::string doc_type_name;
  double retail_amount;
  std::int64_t nm_id = 7;
  std::int32_t report_type = 1;
};

class PnlSourceSumsTest : public test::AnalyticsStoreTest {
 protected:
  void store(const std::vector<ReportLine>& lines) {
    std::vector<FinancialReportRow> rows;
    for (const ReportLine& line : lines) {
      FinancialReportRow row;
      row.rrd_id = static_cast<std::int64_t>(rows.size()) + 1;
      row.rr_dt = line.rr_dt;
      row.doc_type_name = line.doc_type_name;
      row.retail_amount = line.retail_amount;
      row.nm_id = line.nm_id;
      row.report_type = line.report_type;
      rows.push_back(row);
    }
    test::ok(insert_financial_report_rows(db(), rows));
  }

  // Runs the sum inside with_connection, as a caller that already holds the connection would. The
  // span takes in from and leaves out to.
  double revenue(std::string_view from, std::string_view to) {
    return test::ok(db().with_connection(
        [&](sqlite::Connection& connection) { return sum_realization_revenue(connection, from, to); }));
  }
};

// The result is 3000 + 5 - 1000 = 2005. Lines that must not count carry 100000, so a single one
// slipping in is plain to see. The document type has to match in full here: a sale with a suffix
// is left out.
TEST_F(PnlSourceSumsTest, RevenueIsSalesLessReturnsOfTheSpan) {
  store({
      {"2024-01-15", "Продажа", 3000},
      {"2024-02-10T12:00:00", "Возврат", 1000},
      {"2024-01-01", "Продажа", 5},          // the first day counts
      {"2024-03-01", "Продажа", 100000},     // the end is excluded
      {"2023-12-31", "Продажа", 100000},
      {"2024-01-20", "Продажа", 100000, 0},  // product 0
      {"2024-01-20", "Продажа", 100000, 7, 2},
      {"2024-01-20", "Продажа X", 100000},
      {"2024-01-20", "Логистика", 100000},
  });
  EXPECT_DOUBLE_EQ(revenue("2024-01-01", "2024-03-01"), 2005.0);
  // A span that starts and ends on the same day is empty, and a span without lines also sums to 0,
  // not to an error.
  EXPECT_EQ(revenue("2024-02-01", "2024-02-01"), 0.0);
  EXPECT_EQ(revenue("2025-01-01", "2025-03-01"), 0.0);
}

TEST_F(PnlSourceSumsTest, RevenueReturnsTheStorageError) {
  // With the table gone the statement cannot be prepared, and SQLite's own message must reach the
  // caller unchanged, not a revenue of 0.
  run("DROP TABLE financial_reports");
  auto result = db().with_connection(
      [](sqlite::Connection& connection) { return sum_realization_revenue(connection, "2024-01-01", "2024-03-01"); });
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "no such table: financial_reports");
}

market::NormalizedMetricRow metric_row(std::string date, std::string metric, double value) {
  market::NormalizedMetricRow row;
  row.date = std::move(date);
  row.product_id = 3;
  row.metric = std::move(metric);
  row.value = value;
  return row;
}

// Both the day and the metric must match: storage on 2024-05-01 is 10.5 + 2 = 12.5, without the
// 100 of the next day or the 7 of advertising. A day with no such row gives 0.
TEST(PnlSourceSums, StorageAndAdSpendAddOnlyTheDaysRowsOfTheirMetric) {
  const std::vector<market::NormalizedMetricRow> rows = {
      metric_row("2024-05-01", "хранение_руб", 10.5), metric_row("2024-05-01", "хранение_руб", 2),
      metric_row("2024-05-02", "хранение_руб", 100), metric_row("2024-05-01", "затраты_рекламу_руб", 7),
      metric_row("2024-05-01", "выкупы_руб", 1000),
  };
  EXPECT_EQ(sum_storage_rub(rows, "2024-05-01"), 12.5);
  EXPECT_EQ(sum_ad_spend_rub(rows, "2024-05-01"), 7.0);
  EXPECT_EQ(sum_ad_spend_rub(rows, "2024-05-02"), 0.0);
  EXPECT_EQ(sum_storage_rub(rows, "2024-05-03"), 0.0);
}

struct DayEntry {
  std::string day;
  std::int64_t nm_id = 0;
};

TEST(PnlSourceSums, CountAndLookupMatchTheExactDayAndProduct) {
  const std::vector<DayEntry> entries = {{"2024-05-01", 1}, {"2024-05-01", 2}, {"2024-05-02", 1}};
  // The day is read through the member pointer passed in, so the count needs no fixed row type.
  EXPECT_EQ(count_rows_matching(entries, "2024-05-01", &DayEntry::day), 2u);
  EXPECT_EQ(count_rows_matching(std::vector<DayEntry>(), "2024-05-01", &DayEntry::day), 0u);

  const DayProductValues values = {{{"2024-05-01", 1}, 2.5}, {{"2024-05-02", 2}, 4.0}};
  EXPECT_EQ(find_by_name_and_id(values, "2024-05-01", 1), 2.5);
  // Day and product must match in the same entry: this day and product 2 both occur, but in
  // different ones. A shortened date, as in the next check, finds nothing either.
  EXPECT_EQ(find_by_name_and_id(values, "2024-05-01", 2), std::nullopt);
  EXPECT_EQ(find_by_name_and_id(values, "2024-05-0", 1), std::nullopt);
}

}  // namespace
}  // namespace quillon::analytics
