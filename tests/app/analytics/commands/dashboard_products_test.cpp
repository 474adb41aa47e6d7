// The dashboard's per-product figures through the command table, from the kept sums and from the
// rows: the leak detector's medians, the products at risk in their order with their weighted
// figures and names, whether the ABC/XYZ analysis has a product, and what it classes by.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tests/app/analytics/commands/dashboard_rows.h"

namespace quillon::analytics::test {
namespace {

// Checks two dashboard commands against one small set of rows that the constructor writes before
// each test. Each test runs twice, once with the sums kept and once from the rows alone, and
// expects the same numbers both times, so the two ways of reading cannot drift apart unnoticed.
// The expected numbers follow by hand from the rows in four_products, where product 0 is the
// account, so a change to those rows means working them out again.
class DashboardProductsTest : public DashboardCommandTest {
 protected:
  DashboardProductsTest() { fill(four_products, four_products_columns); }

  // The sku goes into the JSON unquoted: pass null for no choice, or bare digits for a product.
  json::Value products(std::string_view from, std::string_view to, std::string_view sku = "null") {
    return answer("get_dashboard_products",
                  fmt::format(R"({{"dateFrom":"{}","dateTo":"{}","skuId":{}}})", from, to, sku));
  }
};

// An element that is not a number becomes NaN, which keeps the later positions in place and fails
// EXPECT_NEAR, since no comparison with NaN holds.
std::vector<double> numbers(const json::Value& list) {
  std::vector<double> values;
  for (const json::Value& element : elements(list)) {
    if (const auto* real = element.get_if<double>()) values.push_back(*real);
    else if (const auto* whole = element.get_if<std::int64_t>()) values.push_back(static_cast<double>(*whole));
    else values.push_back(NAN);
  }
  return values;
}

// The size is asserted first because the loop indexes both lists; a mismatch leaves this helper
// only, and the calling test goes on.
void expect_numbers(const json::Value& list, const std::vector<double>& expected, std::string_view what) {
  const auto read = numbers(list);
  ASSERT_EQ(read.size(), expected.size()) << what;
  for (std::size_t at = 0; at < read.size(); ++at) EXPECT_NEAR(read[at], expected[at], 1e-9) << what << " " << at;
}

TEST_P(DashboardProductsTest, TheLeakBaselinesAreTheMediansOfTheProductsWithRevenue) {
  const auto baselines = member(products("2024-01-30", "2024-02-02"), "leak_baselines");
  // Commission as a percentage of revenue, its sign dropped, is 10 for product 2 (40 of 400), 20
  // for product 1 (-40 of 200) and about 45.5 for the account (25 of 55), so the median is 20.
  EXPECT_EQ(text_of(baselines),
            R"({"затраты_рекламу_руб":0.0,"комиссия_факт_руб":20.0,"логистика_общая_руб":0.0,"налог_руб":0.0,)"
            R"("себестоимость_товара_руб":0.0,"хранение_руб":0.0,"штрафы_руб":0.0})");
  EXPECT_EQ(text_of(member(products("2024-01-30", "2024-02-02", "1"), "leak_baselines")),
            R"({"затраты_рекламу_руб":null,"комиссия_факт_руб":null,"логистика_общая_руб":null,"налог_руб":null,)"
            R"("себестоимость_товара_руб":null,"хранение_руб":null,"штрафы_руб":null})");
}

TEST_P(DashboardProductsTest, TheProductsAtRiskEarnLeastFirstAndTiesKeepTheirFirstDay) {
  const auto risk = member(products("2024-01-30", "2024-02-02"), "risk");
  // Products 4 and 0 tie at no profit; 4 goes first because its rows start on 30 January, the
  // account's on 1 February.
  EXPECT_EQ(column(risk, {"nm_id", "name"}),
            (std::vector<std::string>{"3/", "4/Delta", "0/", "1/Alpha Long", "2/Beta"}));
  std::vector<double> profit;
  std::vector<double> profitability;
  std::vector<double> drr;
  for (const json::Value& entry : elements(risk)) {
    profit.push_back(number_at(entry, "profit"));
    profitability.push_back(number_at(entry, "profitability"));
    drr.push_back(number_at(entry, "drr"));
  }
  EXPECT_EQ(profit, (std::vector<double>{-5, 0, 0, 20, 100}));
  EXPECT_EQ(profitability, (std::vector<double>{0, 0, 0, 20, 25}));
  // Product 1 has a drr of 5 on the day with order value 200 and 7 on a day with none, so the 7
  // carries no weight.
  EXPECT_EQ(drr, (std::vector<double>{0, 0, 0, 5, 0}));
  EXPECT_EQ(column(member(products("2024-01-30", "2024-02-02", "2"), "risk"), {"nm_id", "name", "profit"}),
            (std::vector<std::string>{"2/Beta/100.0"}));
  // Within this single day the tied products 0 and 4 share their first day, so the lower id goes
  // first.
  EXPECT_EQ(column(member(products("2024-02-01", "2024-02-01"), "risk"), {"nm_id", "name"}),
            (std::vector<std::string>{"1/Alpha Long", "0/", "4/Delta"}));
}

TEST_P(DashboardProductsTest, TheAnalysisHasAProductWhenAProductOtherThanTheAccountHasARow) {
  const struct {
    const char* from;
    const char* to;
    const char* sku;
    bool has_products;
  } cases[] = {
      {"2024-01-30", "2024-02-02", "null", true},
      // Whichever product is chosen, even one without rows.
      {"2024-01-30", "2024-02-02", "9", true},
      // The account's rows alone.
      {"2024-02-02", "2024-02-02", "null", false},
      {"2023-01-01", "2023-12-31", "null", false},
  };
  for (const auto& period : cases) {
    EXPECT_EQ(text_of(member(products(period.from, period.to, period.sku), "period_has_products")),
              period.has_products ? "true" : "false")
        << period.from << " " << period.to << " " << period.sku;
  }
}

TEST_P(DashboardProductsTest, TheAbcMeasuresLeaveTheAccountOutInTheOrderTheProductsFirstAppear) {
  const auto abc = answer("get_dashboard_abc", R"({"dateFrom":"2024-01-30","dateTo":"2024-02-02"})");
  // By each product's first day, then id.
  EXPECT_EQ(text_of(member(abc, "nm_id")), "[1,3,4,2]");
  EXPECT_EQ(text_of(member(abc, "name")), R"(["Alpha Long","","Delta","Beta"])");
  expect_numbers(member(abc, "profit"), {20, -5, 0, 100}, "profit");
  expect_numbers(member(abc, "revenue"), {200, -10, 0, 400}, "revenue");
  expect_numbers(member(abc, "orders"), {0, 0, 20, 0}, "orders");
  // The mean of the daily values, else the profit over the revenue.
  expect_numbers(member(abc, "profitability"), {20, 50, 0, 25}, "profitability");
  // Over the three days that have a product's row (the last day holds the account alone).
  const double half = std::sqrt(2.0) / 2 * 100;
  // Product 4 orders 10, 0 and 10: a deviation of 4.71 over a mean of 6.67 gives 70.7. A product
  // without orders reads 100.
  expect_numbers(member(abc, "cv_orders"), {100, 100, half, 100}, "cv of orders");
  // Product 3's mean is negative and keeps its sign, hence about -141.
  expect_numbers(member(abc, "cv_revenue"), {half, -2 * half, 100, 2 * half}, "cv of revenue");
  const auto part = answer("get_dashboard_abc", R"({"dateFrom":"2024-01-31","dateTo":"2024-02-02"})");
  // Product 3 has no rows from 31 January on, and product 1 now starts on 1 February, after
  // product 2.
  EXPECT_EQ(text_of(member(part, "nm_id")), "[2,1,4]");
  expect_numbers(member(part, "revenue"), {400, 100, 0}, "revenue of the part");
}

INSTANTIATE_TEST_SUITE_P(Sums, DashboardProductsTest, ::testing::Bool(), kept_or_rows);

}  // namespace
}  // namespace quillon::analytics::test
