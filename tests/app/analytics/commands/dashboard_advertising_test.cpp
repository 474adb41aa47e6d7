// The dashboard's sums of the advertising statistics and of the daily stock through the command
// table: each campaign and product with the name of its first named day, each day's sums under the
// product and campaign filters, the stock of each day with the period's rows of every product, and
// each day's plans.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/app/commands/command_test_support.h"

namespace quillon::analytics::test {
namespace {

// Each test asks one dashboard command for a period and compares its whole JSON answer as text, so
// the order of keys and rows and the form of the numbers (290.0, not 290) are fixed together with
// the sums. The constructor fills only campaign_stats; the stock and plan tests insert the rows of
// their own tables first.
class DashboardAdvertisingTest : public app::test::CommandTest {
 protected:
  // The expected sums of the two campaign tests are worked out from these rows, so a changed row
  // changes them too. Campaign 7 has 100 + 50 = 150 views on 2024-03-01 and 10 + 10 = 20 on
  // 2024-03-02. The row of 2024-04-01 lies outside March and must not show up in a March answer.
  DashboardAdvertisingTest() {
    // Campaign 7 on two app types a day; its product is unnamed the first day and named twice the
    // second; campaign 9 advertises another product.
    run("INSERT INTO campaign_stats (date, advert_id, app_type, nm_id, nm_name, views, clicks, atbs, orders, sum, "
        "sum_price) VALUES "
        "('2024-03-01', 7, 1, 11, '', 100, 10, 2, 1, 50.5, 200), ('2024-03-01', 7, 32, 11, '', 50, 5, 1, 0, 20, 0), "
        "('2024-03-02', 7, 1, 11, 'Кружка', 10, 1, 0, 0, 3, 0), ('2024-03-02', 7, 32, 11, 'Бокал', 10, 2, 1, 1, 4, 90), "
        "('2024-03-02', 9, 1, 22, 'Чашка', 40, 4, 0, 2, 10, 60), ('2024-04-01', 9, 1, 22, 'Чашка', 1, 1, 1, 1, 1, 1)");
  }
};

TEST_F(DashboardAdvertisingTest, EachCampaignAndProductIsSummedAndNamedByItsFirstNamedDay) {
  // Campaign 7 adds up both days and both app types: 150 + 20 = 170 views and 70.5 + 7 = 77.5 for
  // the sum. Its first named day holds two names, and the answer takes "Бокал", the smaller in
  // text order, although "Кружка" was inserted before it.
  EXPECT_EQ(ok("get_dashboard_campaigns", R"({"dateFrom":"2024-03-01","dateTo":"2024-03-31"})"),
            R"([{"advert_id":7,"nm_id":11,"nm_name":"Бокал","views":170,"clicks":18,"atbs":4,"orders":2,)"
            R"("sum":77.5,"sum_price":290.0},)"
            R"({"advert_id":9,"nm_id":22,"nm_name":"Чашка","views":40,"clicks":4,"atbs":0,"orders":2,"sum":10.0,)"
            R"("sum_price":60.0}])");
  // With only the unnamed day in the period the name stays empty: a name from a day outside the
  // period is not borrowed.
  EXPECT_EQ(ok("get_dashboard_campaigns", R"({"dateFrom":"2024-03-01","dateTo":"2024-03-01"})"),
            R"([{"advert_id":7,"nm_id":11,"nm_name":"","views":150,"clicks":15,"atbs":3,"orders":1,)"
            R"("sum":70.5,"sum_price":200.0}])");
  EXPECT_EQ(ok("get_dashboard_campaigns", R"({"dateFrom":"2025-01-01","dateTo":"2025-01-31"})"), "[]");
}

TEST_F(DashboardAdvertisingTest, EachDaySumsWhatTheFiltersLetThrough) {
  // `filters` is a piece of JSON that starts with its own comma, because it is put straight after
  // the dateTo value; an empty one leaves just the period.
  struct Case {
    const char* filters;
    const char* days;
  };
  // Without a filter 2024-03-02 adds both campaigns, 20 + 40 = 60 views. A day without a matching
  // row is left out rather than answered as 0, so product 22 has one date. Two filters must both
  // hold: campaign 7 has no row of product 22, which leaves each list empty.
  const Case cases[] = {
      {"", R"({"dates":["2024-03-01","2024-03-02"],"views":[150,60],"clicks":[15,7],"atbs":[3,1],"orders":[1,3],)"
           R"("sum":[70.5,17.0],"sum_price":[200.0,150.0]})"},
      {R"(,"skuId":22)", R"({"dates":["2024-03-02"],"views":[40],"clicks":[4],"atbs":[0],"orders":[2],"sum":[10.0],)"
                          R"("sum_price":[60.0]})"},
      {R"(,"advertId":7,"skuId":22)", R"({"dates":[],"views":[],"clicks":[],"atbs":[],"orders":[],"sum":[],"sum_price":[]})"},
      {R"(,"advertId":7)", R"({"dates":["2024-03-01","2024-03-02"],"views":[150,20],"clicks":[15,3],"atbs":[3,1],)"
                            R"("orders":[1,1],"sum":[70.5,7.0],"sum_price":[200.0,90.0]})"},
  };
  for (const Case& c : cases) {
    // In the format string the doubled braces stand for the braces of the JSON object, and the
    // single pair takes the filters.
    EXPECT_EQ(ok("get_dashboard_campaign_days", fmt::format(R"({{"dateFrom":"2024-03-01","dateTo":"2024-03-31"{}}})", c.filters)),
              c.days)
        << c.filters;
  }
}

TEST_F(DashboardAdvertisingTest, EachDaysStockIsSummedUnderTheProduct) {
  run("INSERT INTO stocks_products (date, nm_id, stock_count, stock_sum) VALUES "
      "('2024-03-01', 11, 5, 50.5), ('2024-03-01', 22, 7, 70), ('2024-03-02', 22, 1, 10)");
  // Both products add up on 2024-03-01: 5 + 7 = 12 pieces and 50.5 + 70 = 120.5.
  EXPECT_EQ(ok("get_dashboard_stock_days", R"({"dateFrom":"2024-03-01","dateTo":"2024-03-02"})"),
            R"({"dates":["2024-03-01","2024-03-02"],"stock_count":[12,1],"stock_sum":[120.5,10.0],"rows":3})");
  // `rows` ignores the product filter: product 11 has no stock on this day, yet the row of product
  // 22 is counted. That tells a product without stock from a period without any stock rows, which
  // answers 0 below.
  EXPECT_EQ(ok("get_dashboard_stock_days", R"({"dateFrom":"2024-03-02","dateTo":"2024-03-02","skuId":11})"),
            R"({"dates":[],"stock_count":[],"stock_sum":[],"rows":1})");
  EXPECT_EQ(ok("get_dashboard_stock_days", R"({"dateFrom":"2024-03-03","dateTo":"2024-03-03","skuId":null})"),
            R"({"dates":[],"stock_count":[],"stock_sum":[],"rows":0})");
}

TEST_F(DashboardAdvertisingTest, EachDaysPlanIsSummedPerPlanMetricUnderTheProduct) {
  // The revenue plan is inserted after the unit plans of its day but answered before them, so the
  // expected order is by date and then by plan_metric, not by insertion.
  run("INSERT INTO plan_values (date, product_id, plan_metric, value) VALUES "
      "('2024-03-01', 11, 'plan_units', 5), ('2024-03-01', 22, 'plan_units', 7.5), ('2024-03-01', 11, 'plan_revenue', 900), "
      "('2024-03-02', 22, 'plan_units', 1), ('2024-04-01', 11, 'plan_units', 100)");
  // For both products the units of 2024-03-01 are 5 + 7.5 = 12.5. Under product 11 they are 5, and
  // 2024-03-02 disappears because only product 22 has a plan then; the longer period also brings
  // in the 100 of 2024-04-01.
  const struct {
    std::string_view arguments;
    std::string_view answer;
  } cases[] = {
      {R"({"dateFrom":"2024-03-01","dateTo":"2024-03-31"})",
       R"([{"date":"2024-03-01","plan_metric":"plan_revenue","value":900.0},)"
       R"({"date":"2024-03-01","plan_metric":"plan_units","value":12.5},)"
       R"({"date":"2024-03-02","plan_metric":"plan_units","value":1.0}])"},
      {R"({"dateFrom":"2024-03-01","dateTo":"2024-04-30","skuId":11})",
       R"([{"date":"2024-03-01","plan_metric":"plan_revenue","value":900.0},)"
       R"({"date":"2024-03-01","plan_metric":"plan_units","value":5.0},)"
       R"({"date":"2024-04-01","plan_metric":"plan_units","value":100.0}])"},
      {R"({"dateFrom":"2024-05-01","dateTo":"2024-05-31","skuId":null})", "[]"},
  };
  for (const auto& c : cases) EXPECT_EQ(ok("get_dashboard_plan_days", c.arguments), c.answer) << c.arguments;
}

}  // namespace
}  // namespace quillon::analytics::test
