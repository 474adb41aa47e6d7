// A period's totals of chosen metrics over chosen products through the command table, from the
// kept sums and from the rows.

#include <gtest/gtest.h>

#include "tests/app/analytics/commands/dashboard_rows.h"

namespace quillon::analytics::test {
namespace {

class MetricTotalsTest : public DashboardCommandTest {
 protected:
  MetricTotalsTest() { fill(four_products, four_products_columns); }

  std::string totals(std::string_view from, std::string_view to, std::string_view products) {
    return ok("get_metric_totals", fmt::format(R"({{"dateFrom":"{}","dateTo":"{}","productIds":{},)"
                                               R"("metrics":["выкупы_руб","заказы_шт","нет"]}})",
                                               from, to, products));
  }
};

TEST_P(MetricTotalsTest, SumsTheProductsGivenOrEveryRow) {
  // Every row, the account's too.
  EXPECT_EQ(totals("2024-01-30", "2024-02-02", "[]"), R"({"выкупы_руб":645.0,"заказы_шт":20.0,"нет":0.0})");
  // A product named twice counts once.
  EXPECT_EQ(totals("2024-01-30", "2024-02-02", "[1,4,1]"), R"({"выкупы_руб":200.0,"заказы_шт":20.0,"нет":0.0})");
  EXPECT_EQ(totals("2024-01-31", "2024-02-01", "[2,0]"), R"({"выкупы_руб":450.0,"заказы_шт":0.0,"нет":0.0})");
  EXPECT_EQ(totals("2025-01-01", "2025-01-07", "[]"), R"({"выкупы_руб":0.0,"заказы_шт":0.0,"нет":0.0})");
}

INSTANTIATE_TEST_SUITE_P(Sums, MetricTotalsTest, ::testing::Bool(), kept_or_rows);

}  // namespace
}  // namespace quillon::analytics::test
