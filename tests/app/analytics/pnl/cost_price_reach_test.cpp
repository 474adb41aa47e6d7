// Which days a change of cost prices reaches in the profit and loss, product by product: from the
// first entry that differs, or every day when a product's earliest entry differs.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/analytics/pnl/cost_price_reach.h"

namespace quillon::analytics {
namespace {

TEST(CostPriceReach, FromTheFirstDifferingEntryOrEveryDayWhenTheEarliestDiffers) {
  // Each case compares this history with a changed copy. The closing entry of 0 lets the cases
  // cover a 0 in force as well.
  const std::vector<CostPricePoint> history{{"2024-05-01", 100}, {"2024-05-10", 120}, {"2024-05-20", 0}};
  const auto with = [&](std::vector<CostPricePoint> entries) { return CostPriceHistory{{7, std::move(entries)}}; };
  const struct {
    std::string_view what;
    CostPriceHistory after;
    // No value means the product is not reached and must be missing from the result. An empty text
    // means every day, as it sorts before every date.
    std::optional<std::string> reach;
  } cases[] = {
      {"unchanged", with(history), std::nullopt},
      {"a later entry's value", with({{"2024-05-01", 100}, {"2024-05-10", 130}, {"2024-05-20", 0}}), "2024-05-10"},
      {"an entry added between",
       with({{"2024-05-01", 100}, {"2024-05-05", 110}, {"2024-05-10", 120}, {"2024-05-20", 0}}), "2024-05-05"},
      {"an entry added after the last", with({{"2024-05-01", 100}, {"2024-05-10", 120}, {"2024-05-20", 0},
                                              {"2024-06-01", 140}}),
       "2024-06-01"},
      {"the last entry deleted", with({{"2024-05-01", 100}, {"2024-05-10", 120}}), "2024-05-20"},
      {"a middle entry deleted", with({{"2024-05-01", 100}, {"2024-05-20", 0}}), "2024-05-10"},
      // The earliest entry also stands for the days before it and for the days of a 0 in force.
      {"the earliest entry's value", with({{"2024-05-01", 90}, {"2024-05-10", 120}, {"2024-05-20", 0}}), ""},
      {"an entry before the earliest",
       with({{"2024-04-01", 80}, {"2024-05-01", 100}, {"2024-05-10", 120}, {"2024-05-20", 0}}), ""},
      {"the earliest entry deleted", with({{"2024-05-10", 120}, {"2024-05-20", 0}}), ""},
      {"an undated entry, earlier than every date",
       with({{"", 95}, {"2024-05-01", 100}, {"2024-05-10", 120}, {"2024-05-20", 0}}), ""},
      {"every entry deleted", {}, ""},
      {"a second batch on a date", with({{"2024-05-01", 100}, {"2024-05-10", 120}, {"2024-05-10", 125},
                                         {"2024-05-20", 0}}),
       "2024-05-10"},
  };
  for (const auto& c : cases) {
    CostPriceReach expected;
    // Filled in only when a day is expected, so the unchanged case compares with a reach that
    // names no product.
    if (c.reach) expected.products[7] = *c.reach;
    EXPECT_EQ(cost_change_reach(with(history), c.after), expected) << c.what;
  }
}

TEST(CostPriceReach, EachProductReachesFromItsOwnDayAndAFirstCostReachesEveryDay) {
  // Product 10 is the same on both sides and must not appear in the result, while 7 and 8 each
  // keep their own day.
  const CostPriceHistory before{{7, {{"2024-05-01", 100}}}, {8, {{"2024-05-01", 100}}}, {10, {{"2024-05-01", 100}}}};
  CostPriceHistory after{{7, {{"2024-05-01", 100}, {"2024-05-12", 1}}},
                         {8, {{"2024-05-01", 100}, {"2024-05-09", 1}}},
                         {10, {{"2024-05-01", 100}}}};
  // Product 9 had no entry before, so its first one is also its earliest and stands for the days
  // before it too. The reach is therefore every day and not 2024-05-30.
  after[9] = {{"2024-05-30", 50}};
  EXPECT_EQ(cost_change_reach(before, after),
            (CostPriceReach{.products = {{7, "2024-05-12"}, {8, "2024-05-09"}, {9, ""}}}));
  EXPECT_TRUE(cost_change_reach({}, {}).empty());
}

TEST(CostPriceReach, MergedRequestsKeepEachProductsEarlierDay) {
  CostPriceReach waiting{.products = {{7, "2024-05-12"}, {8, ""}}};
  // Dates compare as text: for product 7 "2024-05-10" comes before "2024-05-12" and wins, and for
  // product 8 the empty text stays ahead of a date. Product 9 was not waiting and is taken over as
  // it is.
  waiting.merge({.products = {{7, "2024-05-10"}, {8, "2024-05-01"}, {9, "2024-06-01"}}});
  EXPECT_EQ(waiting, (CostPriceReach{.products = {{7, "2024-05-10"}, {8, ""}, {9, "2024-06-01"}}}));
  EXPECT_FALSE(waiting.every_product);
  waiting.merge({.every_product = true});
  EXPECT_TRUE(waiting.every_product);
  // Setting the flag leaves the days of the single products in place.
  EXPECT_EQ(waiting.products.size(), 3u);
}

}  // namespace
}  // namespace quillon::analytics
