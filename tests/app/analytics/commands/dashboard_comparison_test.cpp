// The dashboard's comparison period through the command table: which metric and funnel rows the
// preceding period holds, when the table does not reach back far enough, and its errors.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "tests/app/analytics/commands/command_answer.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::analytics {
namespace {

using test::column;
using test::member;
using test::parsed;

// Metric rows of products 0 (the account), 5 and 7 on every day 2024-03-03..2024-03-16; funnel
// rows of business days 2024-03-05 (products 5 and 7) and 2024-03-12 (product 5).
class DashboardComparisonTest : public app::test::CommandTest {
 protected:
  // The recursive query counts n from 0 to 13, which gives 14 days times 3 products, 42 metric
  // rows of value 1. The funnel rows are fetched the day after their business day, so a test can
  // see which of the two dates selects them. 2024-03-03 is the earliest metric day, and whether a
  // preceding period is covered depends on it.
  DashboardComparisonTest() {
    run("WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < 13) "
        "INSERT INTO normalized_metrics (date, product_id, metric, value) "
        "SELECT date('2024-03-03', '+' || n || ' days'), p.id, 'заказы_шт', 1 FROM d, "
        "(SELECT 0 AS id UNION ALL SELECT 5 UNION ALL SELECT 7) p;"
        "INSERT INTO analytics (date, business_date, nm_id, metric, value) VALUES "
        "('2024-03-06', '2024-03-05', 5, 'openCard', 3), ('2024-03-06', '2024-03-05', 7, 'openCard', 4), "
        "('2024-03-13', '2024-03-12', 5, 'openCard', 5)");
  }

  // "date/product" of each metric row the comparison of `arguments` answers.
  std::vector<std::string> metric_rows(std::string_view arguments) {
    // The parsed answer is a temporary and `member` returns a reference into it. That holds
    // because `column` copies the texts out before the full expression ends; keeping the reference
    // in a variable would leave it dangling.
    return column(member(parsed(ok("load_dashboard_comparison", arguments)), "prev_metrics"), {"date", "product_id"});
  }
};

// Builds the expected rows in the order of the answer, by day and then by product as listed. Only
// the day number is read, from the ninth character on ("2024-03-09" gives 9), and the month is
// written in as March 2024, so both dates must lie in that month. A last day before the first
// gives no rows.
std::vector<std::string> rows_of(std::string_view first, std::string_view last, std::vector<int> products) {
  std::vector<std::string> rows;
  for (int day = std::stoi(std::string(first.substr(8))); day <= std::stoi(std::string(last.substr(8))); ++day) {
    for (int product : products) rows.push_back(fmt::format("2024-03-{:02}/{}", day, product));
  }
  return rows;
}

TEST_F(DashboardComparisonTest, ThePrecedingPeriodIsAsLongAndEndsTheDayBefore) {
  struct Case {
    std::string_view arguments;
    std::vector<std::string> metrics;
  };
  // Seven days, 10 to 16 March, are compared with the seven days 3 to 9 March, and a single day
  // with the day before it. skuId 0 is a filter like any other and picks the account's rows; it
  // does not mean every product.
  const Case cases[] = {
      {R"({"dateFrom":"2024-03-10","dateTo":"2024-03-16"})", rows_of("2024-03-03", "2024-03-09", {0, 5, 7})},
      {R"({"dateFrom":"2024-03-10","dateTo":"2024-03-10"})", rows_of("2024-03-09", "2024-03-09", {0, 5, 7})},
      {R"({"dateFrom":"2024-03-10","dateTo":"2024-03-16","skuId":5})", rows_of("2024-03-03", "2024-03-09", {5})},
      {R"({"dateFrom":"2024-03-10","dateTo":"2024-03-16","skuId":0})", rows_of("2024-03-03", "2024-03-09", {0})},
      // Starting exactly on the first day is enough.
      {R"({"dateFrom":"2024-03-04","dateTo":"2024-03-04"})", rows_of("2024-03-03", "2024-03-03", {0, 5, 7})},
  };
  // SQLite's total_changes() counts the rows inserted, updated or deleted on a connection, so an
  // unchanged value around the loop shows that the comparison only reads.
  const auto changes_before = integer("SELECT total_changes()");
  for (const Case& c : cases) EXPECT_EQ(metric_rows(c.arguments), c.metrics) << c.arguments;
  EXPECT_EQ(integer("SELECT total_changes()"), changes_before);
}

TEST_F(DashboardComparisonTest, TheFunnelRowsAreOfEveryProductWhateverTheSku) {
  // The three spellings are no skuId, a product and an explicit null. The middle one matters most:
  // product 7's funnel row must still be answered under skuId 5.
  for (std::string_view sku : {"", R"(,"skuId":5)", R"(,"skuId":null)"}) {
    const auto answer = parsed(ok("load_dashboard_comparison",
                                  fmt::format(R"({{"dateFrom":"2024-03-10","dateTo":"2024-03-16"{}}})", sku)));
    // Only the business day 2024-03-05 falls into 3 to 9 March; the row of 2024-03-12 belongs to
    // the current period and stays out.
    EXPECT_EQ(column(member(answer, "prev_analytics"), {"business_date", "nm_id", "value"}),
              (std::vector<std::string>{"2024-03-05/5/3.0", "2024-03-05/7/4.0"}))
        << sku;
    EXPECT_EQ(test::text_of(member(answer, "data_min_date")), "2024-03-03");
    EXPECT_EQ(test::text_of(member(answer, "insufficient_data")), "false");
  }
  // A null skuId must mean the same as none for the whole answer, metric rows included, which the
  // loop above does not compare.
  EXPECT_EQ(ok("load_dashboard_comparison", R"({"dateFrom":"2024-03-10","dateTo":"2024-03-16","skuId":null})"),
            ok("load_dashboard_comparison", R"({"dateFrom":"2024-03-10","dateTo":"2024-03-16"})"));
}

TEST_F(DashboardComparisonTest, AnswersItsKeysInOrder) {
  // The preceding period is the single day 2024-03-05. The funnel rows have 2024-03-06 as their
  // fetch date, so their presence shows that business_date selects them. Fields the fixture does
  // not set, such as source "api" and period "selected", are part of the expected text as well.
  const auto answer = ok("load_dashboard_comparison", R"({"dateFrom":"2024-03-06","dateTo":"2024-03-06"})");
  EXPECT_EQ(answer,
            R"({"prev_metrics":[)"
            R"({"date":"2024-03-05","product_id":0,"product_name":"","metric":"заказы_шт","value":1.0,"unit":"","source":"api"},)"
            R"({"date":"2024-03-05","product_id":5,"product_name":"","metric":"заказы_шт","value":1.0,"unit":"","source":"api"},)"
            R"({"date":"2024-03-05","product_id":7,"product_name":"","metric":"заказы_шт","value":1.0,"unit":"","source":"api"}],)"
            R"("prev_analytics":[)"
            R"({"date":"2024-03-06","business_date":"2024-03-05","nm_id":5,"brand":"","vendor_code":"","subject_name":"","subject_id":0,"period":"selected","metric":"openCard","value":3.0},)"
            R"({"date":"2024-03-06","business_date":"2024-03-05","nm_id":7,"brand":"","vendor_code":"","subject_name":"","subject_id":0,"period":"selected","metric":"openCard","value":4.0}],)"
            R"("data_min_date":"2024-03-03","insufficient_data":false})");
}

TEST_F(DashboardComparisonTest, AReversedPeriodHoldsNoRows) {
  // Dates the wrong way round are not an error: the lists are empty, while data_min_date is still
  // answered and insufficient_data stays false.
  EXPECT_EQ(ok("load_dashboard_comparison", R"({"dateFrom":"2024-03-10","dateTo":"2024-03-08"})"),
            R"({"prev_metrics":[],"prev_analytics":[],"data_min_date":"2024-03-03","insufficient_data":false})");
}

TEST_F(DashboardComparisonTest, WithoutDataFarEnoughBackNothingIsRead) {
  // The earliest day moves to 2024-03-04, one day after the preceding period starts. Six of its
  // seven days still have metric rows and 2024-03-05 has funnel rows, but a partly covered period
  // is answered as empty, not in part.
  run("DELETE FROM normalized_metrics WHERE date = '2024-03-03'");
  EXPECT_EQ(ok("load_dashboard_comparison", R"({"dateFrom":"2024-03-10","dateTo":"2024-03-16"})"),
            R"({"prev_metrics":[],"prev_analytics":[],"data_min_date":"2024-03-04","insufficient_data":true})");
  // With no metric rows left there is no earliest day, so data_min_date is an empty text. The
  // funnel rows are still stored, which shows that the metric table alone decides whether there is
  // enough data.
  run("DELETE FROM normalized_metrics");
  EXPECT_EQ(ok("load_dashboard_comparison", R"({"dateFrom":"2024-03-10","dateTo":"2024-03-16"})"),
            R"({"prev_metrics":[],"prev_analytics":[],"data_min_date":"","insufficient_data":true})");
}

TEST_F(DashboardComparisonTest, ErrorsAreTextsAndWriteNothing) {
  struct Case {
    std::string_view arguments;
    std::string_view error_start;
  };
  // Dates need the full form: a one-digit day, a day the month does not have and a trailing space
  // are each refused. In the calendar cases the day before 0000-01-01 is in a year below 0, and a
  // period reaching to 9999-12-31 is nearly eight thousand years long, so its predecessor would
  // also start before year 0.
  const Case cases[] = {
      {R"({"dateFrom":"x","dateTo":"2024-03-16"})", "Invalid date_from: input contains invalid characters"},
      {R"({"dateFrom":"2024-03-1","dateTo":"2024-03-16"})", "Invalid date_from: premature end of input"},
      {R"({"dateFrom":"2024-03-10","dateTo":"2024-02-30"})", "Invalid date_to: input is out of range"},
      {R"({"dateFrom":"2024-03-10","dateTo":"2024-03-16 "})", "Invalid date_to: trailing input"},
      {R"({"dateFrom":"2024-03-10"})",
       "invalid args `dateTo` for command `load_dashboard_comparison`: command load_dashboard_comparison missing "
       "required key dateTo"},
      {R"({"dateFrom":"2024-03-10","dateTo":"2024-03-16","skuId":5.5})",
       "invalid args `skuId` for command `load_dashboard_comparison`: invalid type: floating point `5.5`"},
      // Periods whose predecessor no "%Y-%m-%d" text can name.
      {R"({"dateFrom":"0000-01-01","dateTo":"0000-01-01"})", "Период выходит за пределы календаря"},
      {R"({"dateFrom":"2024-03-10","dateTo":"9999-12-31"})", "Период выходит за пределы календаря"},
  };
  const auto changes_before = integer("SELECT total_changes()");
  for (const Case& c : cases) {
    const auto error = refused("load_dashboard_comparison", c.arguments);
    // Only the start is compared, so a message may go on after the expected text.
    EXPECT_TRUE(error.starts_with(c.error_start)) << c.arguments << ": " << error;
  }
  EXPECT_EQ(integer("SELECT total_changes()"), changes_before);
}

TEST_F(DashboardComparisonTest, AStorageFailureAnswersTheDatabaseError) {
  // The period's predecessor, 3 to 9 March, is fully covered by metric rows, so the funnel table
  // is really needed. The failure replaces the whole answer; the metric rows are not returned on
  // their own.
  run("DROP TABLE analytics");
  EXPECT_EQ(refused("load_dashboard_comparison", R"({"dateFrom":"2024-03-10","dateTo":"2024-03-16"})"),
            "Ошибка: no such table: analytics");
}

}  // namespace
}  // namespace quillon::analytics
