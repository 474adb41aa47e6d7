// The dashboard's period figures through the command table, from the kept sums and from the rows:
// the totals with their weighted means, the DRR, the turnover of the latest day, ROI and ROCE; the
// sales funnel; the preceding period's figures and its funnel, and when there is none; the frame's
// range and products.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "tests/app/analytics/commands/dashboard_rows.h"

namespace quillon::analytics::test {
namespace {

// The two longest metric names, which the expected totals use as keys. They have to match the
// names in the fixture's SQL letter for letter, since those are written out there again.
constexpr std::string_view margin = "маржинальность_валовая_(без рекламы)_pct";
constexpr std::string_view net_margin = "рентабельность_чистая_(чистая, с учетом рекламы)_pct";

// Three days across a month's end of products 5 and 7 and the account (product 0).
class DashboardPeriodTest : public DashboardCommandTest {
 protected:
  // The rows mix cases that have to be treated differently: a revenue of 0 and one below 0, a mean
  // of 0, a turnover of 0 and of -1, a negative commission, and rows of the account next to those
  // of products. The expected figures below are worked out by hand from them, so a changed value
  // has to be followed through each test.
  DashboardPeriodTest() {
    fill("('2024-01-30', 5, 'выкупы_руб', 100), ('2024-01-30', 7, 'выкупы_руб', 300), "
         "('2024-01-31', 5, 'выкупы_руб', 0), ('2024-01-31', 7, 'выкупы_руб', -50), "
         "('2024-02-01', 5, 'выкупы_руб', 200), ('2024-02-01', 0, 'выкупы_руб', 10), "
         "('2024-01-30', 5, 'затраты_рекламу_руб', 10), ('2024-02-01', 7, 'затраты_рекламу_руб', 30), "
         // Weighted by each product-day's revenue: a 0 and the days without revenue above 0 do not count.
         "('2024-01-30', 5, 'маржинальность_валовая_(без рекламы)_pct', 20), "
         "('2024-01-30', 7, 'маржинальность_валовая_(без рекламы)_pct', 0), "
         "('2024-01-31', 5, 'маржинальность_валовая_(без рекламы)_pct', 50), "
         "('2024-01-31', 7, 'маржинальность_валовая_(без рекламы)_pct', 40), "
         "('2024-02-01', 5, 'маржинальность_валовая_(без рекламы)_pct', 10), "
         "('2024-02-01', 0, 'маржинальность_валовая_(без рекламы)_pct', 100), "
         "('2024-01-30', 5, 'drr_к_заказам_pct', 5), "
         "('2024-01-31', 5, 'оборачиваемость_дн', 10), ('2024-01-31', 7, 'оборачиваемость_дн', -1), "
         "('2024-02-01', 5, 'оборачиваемость_дн', 0), ('2024-02-01', 7, 'оборачиваемость_дн', 30), "
         "('2024-02-01', 0, 'оборачиваемость_дн', 20), "
         "('2024-01-30', 5, 'чистая_прибыль_руб', 60), ('2024-02-01', 7, 'чистая_прибыль_руб', -20), "
         "('2024-01-30', 5, 'комиссия_факт_руб', -30), ('2024-02-01', 7, 'себестоимость_товара_руб', 50), "
         "('2024-02-01', 5, 'выкупы_шт', 4), ('2024-01-30', 7, 'выкупы_шт', 6), "
         // Shares are not summed.
         "('2024-01-30', 5, 'выкуп_%', 50), ('2024-01-30', 5, 'roi', 12)");
  }

  // `sku` is put into the JSON as it stands, so "5" becomes a number and the default becomes a
  // null.
  json::Value totals(std::string_view from, std::string_view to, std::string_view sku = "null") {
    return answer("get_dashboard_totals", fmt::format(R"({{"dateFrom":"{}","dateTo":"{}","skuId":{}}})", from, to, sku));
  }
};

// Copies the metrics of a `figures` object into a sorted map. A missing or null "totals" gives an
// empty map, which expect_totals then reports as a difference in size.
std::map<std::string, double> totals_of(const json::Value& figures) {
  std::map<std::string, double> totals;
  const json::Value& listed = member(figures, "totals");
  if (const auto* entries = listed.get_if<json::Value::Object>()) {
    for (const auto& [metric, value] : *entries) totals[metric] = number_at(listed, metric);
  }
  return totals;
}

// Equal sizes together with each expected metric being present mean that the two sets of names are
// the same, so a total that should not be there fails as well. A failed ASSERT leaves only this
// helper, not the calling test; `what` tells which comparison it was.
void expect_totals(const json::Value& figures, const std::map<std::string, double>& expected, std::string_view what) {
  const auto read = totals_of(figures);
  ASSERT_EQ(read.size(), expected.size()) << what << ": " << text_of(figures);
  for (const auto& [metric, value] : expected) {
    ASSERT_TRUE(read.contains(metric)) << what << ": " << metric;
    EXPECT_NEAR(read.at(metric), value, 1e-9) << what << ": " << metric;
  }
}

TEST_P(DashboardPeriodTest, TotalsFollowTheRulesOfEachMetric) {
  // `auto` makes a copy here, and it has to: `totals` returns a temporary and `member` a reference
  // into it. The weighted margin takes 100 · 20 + 200 · 10 + 10 · 100 = 5000 over the weights 100
  // + 200 + 10 = 310. The turnover of 2024-02-01 is the mean of 30 and 20, without the 0. The
  // stored shares 'выкуп_%' and 'roi' must be missing from the totals.
  const auto every = member(totals("2024-01-30", "2024-02-01"), "figures");
  expect_totals(every,
                {{"выкупы_руб", 560}, {"затраты_рекламу_руб", 40}, {"чистая_прибыль_руб", 40},
                 {"комиссия_факт_руб", -30}, {"себестоимость_товара_руб", 50}, {"выкупы_шт", 10},
                 {std::string(margin), 5000.0 / 310}, {std::string(net_margin), 0},
                 // Revenue above 0: the ad spend over the revenue, to one decimal (71.43 → 7.1).
                 {"drr_к_заказам_pct", 7.1}, {"drr_к_выкупам_pct", 0},
                 // The positive values of the latest day that has the turnover.
                 {"оборачиваемость_дн", 25}},
                "every product");
  // The profit is 60 - 20 = 40. It is divided by the cost of goods plus the size of the
  // commission, 50 + 30 = 80, so the commission's negative sign does not reduce the base. ROCE
  // divides by the cost of goods alone: 40 / 50 gives 80.
  EXPECT_DOUBLE_EQ(number_at(every, "roi"), 40.0 / 80 * 100);
  EXPECT_DOUBLE_EQ(number_at(every, "roce"), 80);

  // For product 5 the margin is (100 · 20 + 200 · 10) / 300 and the DRR is 10 / 300, or 3.3 to one
  // decimal. Its turnover is 0 because its latest day holds only a 0; the 10 of the day before is
  // not used instead. The cost of goods has no row for this product, so it is absent rather than
  // 0.
  const auto one = member(totals("2024-01-30", "2024-02-01", "5"), "figures");
  expect_totals(one,
                {{"выкупы_руб", 300}, {"затраты_рекламу_руб", 10}, {"чистая_прибыль_руб", 60},
                 {"комиссия_факт_руб", -30}, {"выкупы_шт", 4}, {std::string(margin), 4000.0 / 300},
                 {std::string(net_margin), 0}, {"drr_к_заказам_pct", 3.3}, {"drr_к_выкупам_pct", 0},
                 {"оборачиваемость_дн", 0}},
                "product 5");
  // The profit of 60 over the commission of 30 gives 200. Without a cost of goods ROCE has nothing
  // to divide by and is answered as 0.
  EXPECT_DOUBLE_EQ(number_at(one, "roi"), 200);
  EXPECT_DOUBLE_EQ(number_at(one, "roce"), 0);

  // Revenue below 0: the DRR stays the weighted mean; no weight above 0, so 0.
  expect_totals(member(totals("2024-01-31", "2024-01-31"), "figures"),
                {{"выкупы_руб", -50}, {std::string(margin), 0}, {std::string(net_margin), 0},
                 {"drr_к_заказам_pct", 0}, {"drr_к_выкупам_pct", 0}, {"оборачиваемость_дн", 10}},
                "a day");
  // Nothing in the period: the weighted means only, no turnover.
  expect_totals(member(totals("2023-01-01", "2023-12-31"), "figures"),
                {{std::string(margin), 0}, {std::string(net_margin), 0}, {"drr_к_заказам_pct", 0},
                 {"drr_к_выкупам_pct", 0}},
                "no rows");
}

TEST_P(DashboardPeriodTest, TheFunnelIsOfTheSelectedRowsWithTheMetricBuyouts) {
  // The two decoys are the 1000 views of the 'past' row and the 999 of BuyoutCount: the funnel
  // counts selected rows only and takes its buyouts from the metric rows.
  run("INSERT INTO analytics (date, business_date, nm_id, period, metric, value) VALUES "
      "('2024-02-02', '2024-01-30', 5, 'selected', 'OpenCount', 100), "
      "('2024-02-02', '2024-01-30', 7, 'selected', 'OpenCount', 100), "
      // A later fetch of the same day replaces the earlier one.
      "('2024-02-01', '2024-01-30', 7, 'selected', 'CartCount', 99), "
      "('2024-02-02', '2024-01-30', 7, 'selected', 'CartCount', 40), "
      "('2024-02-02', '2024-01-31', 5, 'selected', 'OrderCount', 20), "
      "('2024-02-02', '2024-01-31', 5, 'selected', 'BuyoutCount', 999), "
      "('2024-02-02', '2024-01-31', 5, 'selected', 'AddToWishlist', 3), "
      "('2024-02-02', '2024-01-31', 5, 'past', 'OpenCount', 1000)");
  const auto funnel = member(totals("2024-01-30", "2024-02-01"), "funnel");
  // The buyouts are 4 + 6 = 10. Each share is a percentage of the step before it: 40 of 200 is 20,
  // 20 of 40 is 50 and 10 of 20 is 50. `total` is buyouts over views, 10 of 200, which is 5.
  // Cancels have no row and are 0.
  EXPECT_EQ(fields_of(funnel, {"views", "cart", "orders", "buyouts", "wishlist", "cancels", "view_to_cart",
                               "cart_to_order", "order_to_buyout", "total"}),
            "200.0/40.0/20.0/10.0/3.0/0.0/20.0/50.0/50.0/5.0");
  // The product filter applies to both sources: product 7 has its own views and cart from the
  // funnel rows and its own 6 buyouts from the metrics.
  EXPECT_EQ(fields_of(member(totals("2024-01-30", "2024-02-01", "7"), "funnel"), {"views", "cart", "orders", "buyouts"}),
            "100.0/40.0/0.0/6.0");
}

TEST_P(DashboardPeriodTest, ThePrecedingPeriodHasItsFiguresWhenTheDataReachesIt) {
  const auto previous = answer("get_dashboard_comparison", R"({"dateFrom":"2024-01-31","dateTo":"2024-01-31"})");
  EXPECT_EQ(fields_of(previous, {"data_min_date", "insufficient_data"}), "2024-01-30/false");
  // These are the figures of 2024-01-30 alone: revenue 100 + 300 = 400 and a DRR of 10 / 400, or
  // 2.5. The margin is 20, as product 7's 0 does not count. No turnover is stored for that day, so
  // the metric is missing from the list.
  expect_totals(member(previous, "figures"),
                {{"выкупы_руб", 400}, {"затраты_рекламу_руб", 10}, {"чистая_прибыль_руб", 60},
                 {"комиссия_факт_руб", -30}, {"выкупы_шт", 6}, {std::string(margin), 20},
                 {std::string(net_margin), 0}, {"drr_к_заказам_pct", 2.5}, {"drr_к_выкупам_pct", 0}},
                "the day before");
  // No funnel row of that period ("past"): a funnel stored without it has nothing to compare with.
  EXPECT_EQ(text_of(member(previous, "funnel")), "null");
  // A 'selected' row on the very day being compared must leave the funnel null; only the 'past'
  // row inserted next brings it up.
  run("INSERT INTO analytics (date, business_date, nm_id, period, metric, value) VALUES "
      "('2024-02-02', '2024-01-30', 5, 'selected', 'OpenCount', 100)");
  EXPECT_EQ(text_of(member(answer("get_dashboard_comparison", R"({"dateFrom":"2024-01-31","dateTo":"2024-01-31"})"),
                           "funnel")),
            "null");
  run("INSERT INTO analytics (date, business_date, nm_id, period, metric, value) VALUES "
      "('2024-02-02', '2024-01-30', 7, 'past', 'OpenCount', 40)");
  // The 40 views come from the 'past' row and not from the 100 of the 'selected' one; the 6
  // buyouts are again those of the metric rows.
  EXPECT_EQ(fields_of(member(answer("get_dashboard_comparison", R"({"dateFrom":"2024-01-31","dateTo":"2024-01-31"})"),
                             "funnel"),
                      {"views", "buyouts"}),
            "40.0/6.0");

  // The first period would be compared with 28 and 29 January, wholly before the data. The second
  // would be compared with 29 and 30 January, and although 2024-01-30 has rows, a start before the
  // earliest day is enough to answer null figures.
  for (std::string_view arguments : {R"({"dateFrom":"2024-01-30","dateTo":"2024-01-31"})",
                                     R"({"dateFrom":"2024-01-31","dateTo":"2024-02-01","skuId":5})"}) {
    EXPECT_EQ(ok("get_dashboard_comparison", arguments),
              R"({"data_min_date":"2024-01-30","insufficient_data":true,"figures":null,"funnel":null})")
        << arguments;
  }
  EXPECT_TRUE(refused("get_dashboard_comparison", R"({"dateFrom":"2024-01-3","dateTo":"2024-01-31"})")
                  .starts_with("Invalid date_from: "));
  // This has to come last, since it removes the rows the checks above rely on. The 'past' funnel
  // row is still stored, yet the funnel is null too once there are no metric rows.
  run("DELETE FROM normalized_metrics");
  EXPECT_EQ(ok("get_dashboard_comparison", R"({"dateFrom":"2024-01-31","dateTo":"2024-01-31"})"),
            R"({"data_min_date":"","insufficient_data":true,"figures":null,"funnel":null})");
}

TEST_P(DashboardPeriodTest, TheFrameHoldsTheRangeAndTheProducts) {
  // The account, product 0, has rows in the fixture but is not listed among the products.
  EXPECT_EQ(ok("get_dashboard_frame", "{}"),
            R"({"date_range":{"min":"2024-01-30","max":"2024-02-01"},"unique_skus":[{"nm_id":5,"name":""},{"nm_id":7,"name":""}]})");
}

// Each test runs for both values of the flag against the same expected figures, so a rule changed
// for only one way of getting the sums fails in one of the two runs.
INSTANTIATE_TEST_SUITE_P(Sums, DashboardPeriodTest, ::testing::Bool(), kept_or_rows);

}  // namespace
}  // namespace quillon::analytics::test
