// The dashboard's charts through the command table, from the kept sums and from the rows: the
// metrics day by day with the weighted means, the funnel's counts by business day, and the heat
// map's order and pages, and its range of values.

#include <gtest/gtest.h>

#include <string>

#include "tests/app/analytics/commands/dashboard_rows.h"

namespace quillon::analytics::test {
namespace {

// The tests run over the shared rows of four products and read either single members of an answer
// or its whole text. As a parameterized suite, each test runs once per value of the flag given at
// the end of the file, with the same expected answers, so both ways of getting the sums have to
// agree.
class DashboardChartsTest : public DashboardCommandTest {
 protected:
  DashboardChartsTest() { fill(four_products, four_products_columns); }
};

TEST_P(DashboardChartsTest, TheSeriesHasEveryDayWithARow) {
  // The revenue per day can be checked against the heat map's cells below: 2024-01-30 is 100 of
  // product 1 and -10 of product 3, so 90, and 2024-02-01 is 100 + 50 = 150. A day where a metric
  // has no value gets 0.0, which keeps each list as long as `dates`.
  const auto every = answer("get_dashboard_series", R"({"dateFrom":"2024-01-30","dateTo":"2024-02-02"})");
  EXPECT_EQ(text_of(member(every, "dates")), R"(["2024-01-30","2024-01-31","2024-02-01","2024-02-02"])");
  EXPECT_EQ(text_of(member(member(every, "sums"), "выкупы_руб")), "[90.0,400.0,150.0,5.0]");
  EXPECT_EQ(text_of(member(member(every, "sums"), "заказы_шт")), "[10.0,0.0,10.0,0.0]");
  // This reference points into `every`, so `every` has to stay a named variable for as long as
  // `means` is read.
  const auto& means = member(every, "means");
  EXPECT_EQ(text_of(member(means, "рентабельность_чистая_(чистая, с учетом рекламы)_pct")), "[10.0,25.0,30.0,0.0]");
  EXPECT_EQ(text_of(member(means, "drr_к_заказам_pct")), "[5.0,0.0,7.0,0.0]");
  EXPECT_EQ(text_of(member(means, "drr_к_выкупам_pct")), "[0.0,0.0,0.0,0.0]");

  const auto one = answer("get_dashboard_series", R"({"dateFrom":"2024-01-30","dateTo":"2024-02-02","skuId":1})");
  // The days are those of the chosen product: product 1 has no row on 2024-01-31, so that date is
  // dropped instead of being filled with 0.
  EXPECT_EQ(text_of(member(one, "dates")), R"(["2024-01-30","2024-02-01"])");
  EXPECT_EQ(text_of(member(member(one, "sums"), "выкупы_руб")), "[100.0,100.0]");
  // Without rows `sums` has no metrics at all, while `means` still lists its four metrics with
  // empty lists.
  EXPECT_EQ(ok("get_dashboard_series", R"({"dateFrom":"2025-01-01","dateTo":"2025-01-31"})"),
            R"({"dates":[],"sums":{},"means":{"drr_к_выкупам_pct":[],"drr_к_заказам_pct":[],)"
            R"("маржинальность_валовая_(без рекламы)_pct":[],"рентабельность_чистая_(чистая, с учетом рекламы)_pct":[]}})");
}

TEST_P(DashboardChartsTest, TheConversionsCountTheSelectedFunnelByBusinessDay) {
  // The fetch date of these rows, 2024-02-03, is outside the period asked for, so they are found
  // only through business_date. The 'past' row must not count, and as it is the only one on
  // 2024-02-01, that day is missing from the answer.
  run("INSERT INTO analytics (date, business_date, nm_id, period, metric, value) VALUES "
      "('2024-02-03', '2024-01-31', 1, 'selected', 'OpenCount', 10), "
      "('2024-02-03', '2024-01-31', 2, 'selected', 'OpenCount', 5), "
      "('2024-02-03', '2024-01-30', 2, 'selected', 'CartCount', 3), "
      "('2024-02-03', '2024-01-30', 2, 'selected', 'OrderCount', 1), "
      "('2024-02-03', '2024-02-01', 1, 'past', 'OpenCount', 100)");
  // The views of 2024-01-31 are 10 + 5 = 15 over both products. A day with only some of the three
  // counts gets 0.0 for the others.
  EXPECT_EQ(ok("get_dashboard_conversions", R"({"dateFrom":"2024-01-30","dateTo":"2024-02-02"})"),
            R"({"dates":["2024-01-30","2024-01-31"],"views":[0.0,15.0],"cart":[3.0,0.0],"orders":[1.0,0.0]})");
  EXPECT_EQ(ok("get_dashboard_conversions", R"({"dateFrom":"2024-01-30","dateTo":"2024-02-02","skuId":1})"),
            R"({"dates":["2024-01-31"],"views":[10.0],"cart":[0.0],"orders":[0.0]})");
}

TEST_P(DashboardChartsTest, TheHeatMapPutsTheLargestProductsFirstAndPagesTheRest) {
  // Products are ordered by their total over the period, largest first: 400, 100 + 100 = 200, 50 +
  // 5 = 55 and -10. Each row of `cells` belongs to the product at the same position and has one
  // cell per date.
  EXPECT_EQ(ok("get_dashboard_heat_map", R"({"dateFrom":"2024-01-30","dateTo":"2024-02-02","metric":"выкупы_руб"})"),
            R"({"period_has_rows":true,"dates":["2024-01-30","2024-01-31","2024-02-01","2024-02-02"],"products":[2,1,0,3],)"
            R"("names":["Beta","Alpha Long","",""],)"
            R"("cells":[[0.0,400.0,0.0,0.0],[100.0,0.0,100.0,0.0],[0.0,0.0,50.0,5.0],[-10.0,0.0,0.0,0.0]]})");
  // Here the rows follow the order of productIds, not the size of the totals. The unknown product
  // 9 still gets a row of zeros, so rows and ids can be matched by position.
  EXPECT_EQ(ok("get_dashboard_heat_rows",
               R"({"dateFrom":"2024-01-30","dateTo":"2024-02-02","metric":"выкупы_руб","productIds":[3,1,9]})"),
            R"({"dates":["2024-01-30","2024-01-31","2024-02-01","2024-02-02"],)"
            R"("cells":[[-10.0,0.0,0.0,0.0],[100.0,0.0,100.0,0.0],[0.0,0.0,0.0,0.0]]})");
  // Only product 2 has this metric on the day; the other products are left out instead of being
  // shown with zeros.
  EXPECT_EQ(ok("get_dashboard_heat_map", R"({"dateFrom":"2024-01-31","dateTo":"2024-01-31","metric":"выкупы_руб"})"),
            R"({"period_has_rows":true,"dates":["2024-01-31"],"products":[2],"names":["Beta"],"cells":[[400.0]]})");
  // An unknown metric and a period without rows both give empty lists; period_has_rows is what
  // tells them apart.
  EXPECT_EQ(ok("get_dashboard_heat_map", R"({"dateFrom":"2024-01-30","dateTo":"2024-02-02","metric":"нет"})"),
            R"({"period_has_rows":true,"dates":[],"products":[],"names":[],"cells":[]})");
  EXPECT_EQ(ok("get_dashboard_heat_map", R"({"dateFrom":"2023-01-01","dateTo":"2023-12-31","metric":"выкупы_руб"})"),
            R"({"period_has_rows":false,"dates":[],"products":[],"names":[],"cells":[]})");
}

TEST_P(DashboardChartsTest, TheHeatRangeCountsADayWithoutARowAsACellOfZero) {
  // In the second case the cells are 100 and 0 for product 1 and 50 and 5 for product 0. Without
  // the filled-in 0 the minimum would be 5.
  const struct {
    const char* from;
    const char* to;
    const char* metric;
    const char* range;
  } cases[] = {
      {"2024-01-30", "2024-02-02", "выкупы_руб", R"({"min":-10.0,"max":400.0})"},
      // Product 1 has no row on 2024-02-02.
      {"2024-02-01", "2024-02-02", "выкупы_руб", R"({"min":0.0,"max":100.0})"},
      // Every product has the metric every day: no cell of 0 widens the range.
      {"2024-01-31", "2024-01-31", "выкупы_руб", R"({"min":400.0,"max":400.0})"},
      {"2024-01-30", "2024-02-02", "нет", R"({"min":0.0,"max":0.0})"},
      {"2023-01-01", "2023-12-31", "выкупы_руб", R"({"min":0.0,"max":0.0})"},
  };
  for (const auto& period : cases) {
    const std::string args = std::string(R"({"dateFrom":")") + period.from + R"(","dateTo":")" + period.to +
                             R"(","metric":")" + period.metric + R"("})";
    EXPECT_EQ(ok("get_dashboard_heat_range", args), period.range) << args;
  }
}

// The flag takes both values, so each test above runs twice; kept_or_rows names the two runs.
INSTANTIATE_TEST_SUITE_P(Sums, DashboardChartsTest, ::testing::Bool(), kept_or_rows);

}  // namespace
}  // namespace quillon::analytics::test
