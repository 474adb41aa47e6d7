// Product health: the ABC classes by the revenue before each product, the traffic light on rounded
// figures, the recent window, and the command joining the stored reviews with the main report's sales.

#include "app/reputation/product_health_command.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/reputation/store/reputation_store.h"
#include "core/json/json.h"
#include "tests/app/commands/command_test_support.h"
#include "tests/app/reputation/reputation_test_support.h"

namespace quillon::reputation {
namespace {

// Leaves revenue, units and `recent_avg` at their defaults, so a row built from this alone has a
// return rate of 0 and no trend.
ProductHealthInput with_reviews(double avg_rating, std::int64_t reviews_total, std::int64_t unanswered = 0) {
  return {.nm_id = 1, .avg_rating = avg_rating, .reviews_total = reviews_total, .unanswered = unanswered};
}

// Takes its input by value and hands back the changed copy, so it can wrap `with_reviews` inside a
// table. The rate is returned over sold: 25 of 1000 is 2.5 %.
ProductHealthInput returning(ProductHealthInput input, std::int64_t sold, std::int64_t returned) {
  input.revenue = 100;
  input.qty_sold = sold;
  input.qty_returned = returned;
  return input;
}

TEST(ProductHealth, TheTrafficLightComparesRoundedFigures) {
  // The limits as the cases fix them. Class A is red below a rating of 4.9 or above 2.5 % returns,
  // after rounding the rate to one decimal: 127 of 5000 is 2.54 %, taken as 2.5 and green, while
  // 2.6 is red. The rating is not rounded that coarsely, or 4.89 would pass as 4.9. Otherwise 8 of
  // 10 unanswered gives amber and 7 of 10 does not. Returns of 10 % leave a B product green. A
  // product without reviews is not judged by its average of 0.
  const struct {
    const char* name;
    ProductHealthInput input;
    std::optional<AbcClass> tier;
    HealthTier health;
  } cases[] = {
      {"A below 4.9", with_reviews(4.89, 10), AbcClass::A, HealthTier::red},
      {"A 4.9, 2.5 % returns, 7 of 10 unanswered", returning(with_reviews(4.9, 10, 7), 1000, 25), AbcClass::A,
       HealthTier::green},
      {"A 8 of 10 unanswered", with_reviews(4.9, 10, 8), AbcClass::A, HealthTier::amber},
      {"A 2.54 % returns rounds to 2.5", returning(with_reviews(5.0, 10), 5000, 127), AbcClass::A, HealthTier::green},
      {"A 2.6 % returns", returning(with_reviews(5.0, 10), 1000, 26), AbcClass::A, HealthTier::red},
      {"B 4.5", returning(with_reviews(4.5, 3), 10, 5), AbcClass::B, HealthTier::amber},
      {"B 5.0 with 10 % returns", returning(with_reviews(5.0, 3), 10, 1), AbcClass::B, HealthTier::green},
      {"C all unanswered", with_reviews(5.0, 3, 3), AbcClass::C, HealthTier::green},
      {"A without reviews, 3 % returns", returning(with_reviews(0, 0), 100, 3), AbcClass::A, HealthTier::red},
      {"A without reviews, 2.5 % returns", returning(with_reviews(0, 0), 200, 5), AbcClass::A, HealthTier::green},
      {"no sales, 4.5", with_reviews(4.5, 2), std::nullopt, HealthTier::amber},
      {"no sales, 4.9", with_reviews(4.9, 2, 2), std::nullopt, HealthTier::green},
  };
  for (const auto& c : cases) EXPECT_EQ(compute_product_health_row(c.input, c.tier, 1000).health, c.health) << c.name;
}

TEST(ProductHealth, RowsRoundTheirSharesAndTrend) {
  ProductHealthInput input = returning(with_reviews(4.33, 3), 3, 1);
  // The share is 12.345 / 37 = 33.36 %, shown as 33.4, and the return rate 1 / 3 is shown as 33.3.
  // The trend is recent minus overall, 4.0 - 4.33 = -0.33, so a negative figure means that ratings
  // are falling.
  input.revenue = 12.345;
  input.recent_avg = 4.0;
  const ProductHealthRow row = compute_product_health_row(input, AbcClass::B, 37.0);
  EXPECT_EQ(row.revenue, 12.35);
  EXPECT_EQ(row.revenue_share_pct, 33.4);
  EXPECT_EQ(row.return_rate_pct, 33.3);
  EXPECT_EQ(row.trend_delta, -0.33);
  // A total revenue of 0 and no units sold must give shares of 0, not a division by zero. Without
  // a recent average the trend stays empty instead of becoming 0.
  const ProductHealthRow idle = compute_product_health_row(with_reviews(5.0, 1), std::nullopt, 0);
  EXPECT_EQ(idle.revenue_share_pct, 0.0);
  EXPECT_EQ(idle.return_rate_pct, 0.0);
  EXPECT_FALSE(idle.trend_delta.has_value());
}

std::vector<ProductHealthInput> selling(const std::vector<std::pair<std::int64_t, double>>& revenues) {
  std::vector<ProductHealthInput> inputs;
  // The one unit sold keeps a product among those with sales even when its revenue is 0, which the
  // last case of the class test depends on.
  for (const auto& [nm_id, revenue] : revenues) inputs.push_back({.nm_id = nm_id, .revenue = revenue, .qty_sold = 1});
  return inputs;
}

std::string tiers(const ProductHealthReport& report) {
  std::string text;
  // Each entry ends in a space, the last one too, so the expected strings do as well.
  for (const ProductHealthRow& row : report.products) text += fmt::format("{}:{} ", row.nm_id, json::write(row.tier).value());
  return text;
}

TEST(ProductHealth, ClassesTakeTheShareOfTheProductsBeforeThem) {
  // Products run by revenue, the greatest first, and equal revenues by ascending `nm_id`. The
  // class comes from the share sold before the product: in the first case 0 and 50 % give A, 80 %
  // gives B and 95 % gives C. A single product has nothing before it and is A, though it holds the
  // whole revenue. In the fourth case three products earn 10 each, yet 2 starts at 70 % and is A,
  // while 3 and 4 start at 80 and 90 % and are B. `pareto_pct` is the share that class A holds
  // together; with no revenue at all it is 0 and every product is C.
  const struct {
    std::vector<std::pair<std::int64_t, double>> revenues;
    const char* tiers;
    double pareto_pct;
  } cases[] = {
      {{{4, 5}, {1, 50}, {3, 15}, {2, 30}}, R"(1:"A" 2:"A" 3:"B" 4:"C" )", 80.0},
      {{{7, 999}}, R"(7:"A" )", 100.0},
      {{{2, 40}, {1, 40}, {3, 20}}, R"(1:"A" 2:"A" 3:"B" )", 80.0},
      {{{4, 10}, {3, 10}, {5, 70}, {2, 10}}, R"(5:"A" 2:"A" 3:"B" 4:"B" )", 80.0},  // equal revenues apart
      {{{1, 0}, {2, 0}}, R"(1:"C" 2:"C" )", 0.0},
  };
  for (const auto& c : cases) {
    const ProductHealthReport report = compute_product_health(selling(c.revenues));
    EXPECT_EQ(tiers(report), c.tiers);
    EXPECT_EQ(report.summary.pareto_top_share_pct, c.pareto_pct) << c.tiers;
  }
  EXPECT_EQ(compute_product_health(selling({{7, 999}})).products.front().revenue_share_pct, 100.0);
}

TEST(ProductHealth, ProductsWithoutRevenueOrUnitsHaveNoSales) {
  // Returned units alone do not make a sale, while revenue without units does, so 9 is the one
  // listed product. The others come out as 3, 4, 5: 4 has more unanswered reviews than 3 but does
  // not pass it. The unanswered total covers both lists, 3 + 1 = 4.
  std::vector<ProductHealthInput> inputs{{.nm_id = 5, .reviews_total = 1, .qty_returned = 2},
                                         {.nm_id = 3, .reviews_total = 4},
                                         {.nm_id = 4, .reviews_total = 4, .unanswered = 3},
                                         {.nm_id = 9, .unanswered = 1, .revenue = 10}};
  const ProductHealthReport report = compute_product_health(inputs);
  ASSERT_EQ(report.products.size(), 1u);
  ASSERT_EQ(report.no_sales.size(), 3u);
  EXPECT_EQ(report.no_sales[0].nm_id, 3);
  EXPECT_EQ(report.no_sales[1].nm_id, 4);
  EXPECT_EQ(report.no_sales[2].nm_id, 5);
  EXPECT_FALSE(report.no_sales[0].tier.has_value());
  EXPECT_EQ(report.summary.total_unanswered, 4);
  EXPECT_EQ(json::write(compute_product_health({}).summary).value(),
            R"({"products_with_sales":0,"products_no_sales":0,"pareto_top_share_pct":0.0,"attention_count":0,)"
            R"("total_unanswered":0,"total_revenue":0.0})");
}

TEST(ProductHealth, TheRecentWindowStartsThirtyDaysBeforeTheLastDay) {
  // The time of day is dropped and the days are counted on the calendar: from 1 March 2024, thirty
  // days back cross the 29 days of February to 31 January. An end that is no real date, such as 30
  // February, or is not written year-month-day falls back to the period's own start.
  const struct {
    const char* date_to;
    const char* start;
  } cases[] = {
      {"2024-05-31T23:59:59Z", "2024-05-01"},
      {"2024-03-01", "2024-01-31"},
      {"2024-02-30T00:00:00Z", "FROM"},
      {"31.05.2024", "FROM"},
      {"2024-05", "FROM"},
      {"", "FROM"},
  };
  for (const auto& c : cases) EXPECT_EQ(recent_window_start("FROM", c.date_to), c.start) << c.date_to;
}

}  // namespace
}  // namespace quillon::reputation

namespace quillon::app::test {
namespace {

using reputation::test::review;

class ProductHealthCommand : public CommandTest {
 protected:
  // Each call takes a fresh `rrd_id`, so a second sale of the same product adds a row of its own.
  void sale(std::int64_t nm_id, double for_pay, std::int64_t quantity, std::string_view kind = "Продажа",
            std::string_view day = "2024-05-10") {
    run(fmt::format("INSERT INTO financial_reports (rrd_id, seller_id, report_type, nm_id, rr_dt, doc_type_name, "
                    "quantity, ppvz_for_pay) VALUES ({}, 1, 1, {}, '{}', '{}', {}, {})",
                    ++rrd_id_, nm_id, day, kind, quantity, for_pay));
  }
  // A fresh id for each call keeps the upsert from replacing an earlier review. The default date
  // lies in May, inside both the period and the recent window.
  void store(std::int64_t nm_id, std::int32_t rating, bool answered, std::optional<std::string> cons = std::nullopt,
             std::string created = "2024-05-20T10:00:00Z") {
    auto row = review(fmt::format("r{}", ++review_id_), std::move(created), rating,
                      answered ? std::optional<std::string>{"wbRu"} : std::nullopt);
    row.nm_id = nm_id;
    row.cons = std::move(cons);
    ASSERT_TRUE(upsert_wb_reviews(db(), std::vector{row}).has_value());
  }

 private:
  int rrd_id_ = 0;
  int review_id_ = 0;
};

constexpr std::string_view may = R"({"dateFrom":"2024-05-01T00:00:00Z","dateTo":"2024-05-31T23:59:59Z"})";

TEST_F(ProductHealthCommand, JoinsThePeriodsReviewsWithItsSales) {
  // The four May sales add up to 100, so each amount is also its percentage; the sale of 1 June
  // falls outside and must not change 104. 101 is red for its 4.5 in class A, 102 amber for its
  // one unanswered review. 103 has sales but no reviews, 105 reviews but no sales. One red and two
  // amber rows give an `attention_count` of 1.
  sale(101, 50, 10);
  sale(102, 30, 4);
  sale(103, 15, 3);
  sale(104, 5, 1);
  sale(104, 99, 9, "Продажа", "2024-06-01");
  store(101, 5, true);
  store(101, 4, true);
  store(102, 5, false);
  store(104, 2, false, "брак");
  store(105, 5, true);
  EXPECT_EQ(
      ok("get_product_health", may),
      R"({"products":[)"
      R"({"nm_id":101,"product_name":"","subject_name":"","tier":"A","revenue":50.0,"revenue_share_pct":50.0,)"
      R"("avg_rating":4.5,"recent_avg":4.5,"trend_delta":0.0,"reviews_total":2,"unanswered":0,)"
      R"("response_rate_pct":100.0,"qty_sold":10,"return_rate_pct":0.0,"why":null,"health":"red"},)"
      R"({"nm_id":102,"product_name":"","subject_name":"","tier":"A","revenue":30.0,"revenue_share_pct":30.0,)"
      R"("avg_rating":5.0,"recent_avg":5.0,"trend_delta":0.0,"reviews_total":1,"unanswered":1,)"
      R"("response_rate_pct":0.0,"qty_sold":4,"return_rate_pct":0.0,"why":null,"health":"amber"},)"
      R"({"nm_id":103,"product_name":"","subject_name":"","tier":"B","revenue":15.0,"revenue_share_pct":15.0,)"
      R"("avg_rating":0.0,"recent_avg":null,"trend_delta":null,"reviews_total":0,"unanswered":0,)"
      R"("response_rate_pct":0.0,"qty_sold":3,"return_rate_pct":0.0,"why":null,"health":"green"},)"
      R"({"nm_id":104,"product_name":"","subject_name":"","tier":"C","revenue":5.0,"revenue_share_pct":5.0,)"
      R"("avg_rating":2.0,"recent_avg":2.0,"trend_delta":0.0,"reviews_total":1,"unanswered":1,)"
      R"("response_rate_pct":0.0,"qty_sold":1,"return_rate_pct":0.0,)"
      R"("why":{"icon":"🧵","label":"Качество / пошив / брак","count":1},"health":"amber"}],)"
      R"("no_sales":[)"
      R"({"nm_id":105,"product_name":"","subject_name":"","tier":null,"revenue":0.0,"revenue_share_pct":0.0,)"
      R"("avg_rating":5.0,"recent_avg":5.0,"trend_delta":0.0,"reviews_total":1,"unanswered":0,)"
      R"("response_rate_pct":100.0,"qty_sold":0,"return_rate_pct":0.0,"why":null,"health":"green"}],)"
      R"("summary":{"products_with_sales":4,"products_no_sales":1,"pareto_top_share_pct":80.0,"attention_count":1,)"
      R"("total_unanswered":2,"total_revenue":100.0}})");
}

TEST_F(ProductHealthCommand, APeriodShorterThanTheWindowListsOnlyProductsOfThePeriod) {
  const std::string last_week = R"({"dateFrom":"2024-05-25T00:00:00Z","dateTo":"2024-05-31T23:59:59Z"})";
  EXPECT_EQ(ok("get_product_health", last_week),
            R"({"products":[],"no_sales":[],"summary":{"products_with_sales":0,"products_no_sales":0,)"
            R"("pareto_top_share_pct":0.0,"attention_count":0,"total_unanswered":0,"total_revenue":0.0}})");
  // The period starts on 25 May but the recent window on 1 May. The review of 10 May therefore
  // feeds the recent average of 201 and nothing else: its period average stays 0, the trend is 4.0
  // - 0 = 4.0, and its complaint gives no `why`. One unit sold and one returned make 100 %
  // returns, hence red.
  sale(201, 10, 1, "Продажа", "2024-05-30");
  sale(201, 0, 1, "Возврат", "2024-05-30");
  store(201, 4, true, "размер не тот, брак", "2024-05-10T10:00:00Z");  // in the window, before the period
  store(202, 1, true, std::nullopt, "2024-05-10T10:00:00Z");             // neither sales nor period reviews
  store(203, 3, true, "размер маловат и брак", "2024-05-26T10:00:00Z");
  store(203, 3, true, "нет", "2024-05-27T10:00:00Z");
  const std::string answer = ok("get_product_health", last_week);
  EXPECT_TRUE(answer.contains(R"({"nm_id":201,"product_name":"","subject_name":"","tier":"A","revenue":10.0,)"
                              R"("revenue_share_pct":100.0,"avg_rating":0.0,"recent_avg":4.0,"trend_delta":4.0,)"
                              R"("reviews_total":0,"unanswered":0,"response_rate_pct":0.0,"qty_sold":1,)"
                              R"("return_rate_pct":100.0,"why":null,"health":"red"})"))
      << answer;
  EXPECT_FALSE(answer.contains(R"("nm_id":202)")) << answer;
  EXPECT_TRUE(answer.contains(R"("why":{"icon":"📏","label":"Размер / посадка","count":1})"))
      << "a tie goes to the earlier theme: " << answer;
}

TEST_F(ProductHealthCommand, TakesNamesFromTheReviewsAndAnswersTheFirstFailedRead) {
  // The newer review has an empty product name and the older one has none, so the answer is empty
  // at first. Once the older one is named, its name is used: an empty name does not win by being
  // newer.
  auto named = review("named", "2024-05-20T10:00:00Z");
  named.nm_id = 301;
  named.subject_name = "Платья";
  auto first = review("first", "2024-05-21T10:00:00Z");
  first.nm_id = 301;
  first.product_name = "";
  ASSERT_TRUE(upsert_wb_reviews(db(), std::vector{first, named}).has_value());
  EXPECT_TRUE(ok("get_product_health", may).contains(R"({"nm_id":301,"product_name":"","subject_name":"Платья",)"));
  run("UPDATE wb_reviews SET product_name = 'Платье' WHERE id = 'named'");
  EXPECT_TRUE(ok("get_product_health", may).contains(R"({"nm_id":301,"product_name":"Платье","subject_name":"Платья",)"));

  EXPECT_EQ(refused("get_product_health", R"({"dateTo":"2024-05-31"})"),
            "invalid args `dateFrom` for command `get_product_health`: command get_product_health missing required "
            "key dateFrom");
  // The order of the drops matters. With the reviews still readable, the sales error is the one
  // reported; with both tables gone, the reviews error is, so it takes precedence.
  run("DROP TABLE report_sales_days");
  EXPECT_TRUE(refused("get_product_health", may).starts_with("get_sku_sales failed: "));
  run("DROP TABLE wb_reviews");
  EXPECT_TRUE(refused("get_product_health", may).starts_with("aggregate_wb_reviews_abc failed: "));
}

}  // namespace
}  // namespace quillon::app::test
