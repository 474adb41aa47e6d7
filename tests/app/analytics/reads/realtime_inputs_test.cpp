// The live view's inputs: weekday buyout rates and unit economics over windows counted back from
// the UTC date of the run, cost price history, constants, and today's orders out of a list.

#include "app/analytics/reads/realtime_inputs.h"

#include <algorithm>
#include <vector>

#include "app/analytics/store/normalized_metrics.h"
#include "app/db/global_constants.h"
#include "app/db/product_attributes.h"
#include "tests/app/analytics/analytics_store_support.h"
#include "tests/app/analytics/utc_days.h"

namespace quillon::analytics {
namespace {

using app::test::utc_day;
using test::ok;

// Each case writes metric rows at day offsets from the current UTC date and reads them back as
// weekday buyout rates or per-product sums, because the windows are counted from the date of the
// run. metric() is the single writer, units() spreads a product's counts over several days through
// it, and product_rate() reads that same product back. A rate is bought-out over ordered units,
// and an empty optional means there were too few of them. Tests with a second part clear the table
// where earlier rows would still fall inside the window.
class RealtimeInputsTest : public test::AnalyticsStoreTest {
 protected:
  void metric(int days_from_today, std::int64_t product, std::string name, double value) {
    NormalizedMetricRow row;
    row.date = app::test::utc_day(days_from_today);
    row.product_id = product;
    row.metric = std::move(name);
    row.value = value;
    ok(insert_normalized_metric(db(), std::span<const NormalizedMetricRow>(&row, 1)));
  }

  // Ordered and bought-out units of product 5 spread over the given days.
  void units(const std::vector<int>& days, double ordered, double bought_out) {
    // Even shares keep each day small: 5 ordered units over five days are 1 a day, so only the sum
    // over the window can reach a minimum of five.
    for (int day : days) {
      metric(day, 5, "заказы_шт", ordered / static_cast<double>(days.size()));
      metric(day, 5, "выкупы_шт", bought_out / static_cast<double>(days.size()));
    }
  }

  // Asks for today's weekday, so a row can count only at an offset that is a multiple of seven.
  std::optional<double> product_rate(std::uint32_t weeks = 4) {
    return ok(sum_units_for_weekday_by_sku(db(), 5, app::test::utc_weekday(), weeks));
  }
};

TEST_F(RealtimeInputsTest, ProductWeekdayRateNeedsFiveOrderedUnits) {
  // Day -28 is the far edge of the four-week window. If it dropped out, 5 ordered units would sum
  // to 4 and the rate would vanish.
  const std::vector<int> five_weekdays = {0, -7, -14, -21, -28};
  struct Case {
    double ordered, bought_out;
    std::optional<double> rate;
  };
  // Four ordered units are too few for a rate, 3 of 5 give 0.6, and 9 of 5 would be 1.8 but is
  // capped at 1.
  const Case cases[] = {{4, 3, std::nullopt}, {5, 3, 0.6}, {5, 9, 1.0}};
  for (const Case& c : cases) {
    run("DELETE FROM normalized_metrics");
    units(five_weekdays, c.ordered, c.bought_out);
    const auto rate = product_rate();
    ASSERT_EQ(rate.has_value(), c.rate.has_value()) << c.ordered;
    if (rate) {
      EXPECT_DOUBLE_EQ(*rate, *c.rate);
    }
  }
}

TEST_F(RealtimeInputsTest, WeekdayWindowReachesBackItsWeeksAndStaysOpenAhead) {
  units({-35}, 10, 10);     // outside four weeks
  units({-1}, 10, 10);      // another weekday
  metric(-7, 6, "заказы_шт", 10);  // another product
  // Each row above holds 10 ordered units, enough on its own to pass the minimum, so one wrongly
  // let in would give a rate here.
  EXPECT_EQ(product_rate(), std::nullopt);

  units({7}, 5, 2);  // a week ahead still counts
  // No rate is negative, so -1 makes a missing one fail the comparison. With the day at -35
  // counted as well the result would be 12 of 15, not 2 of 5.
  EXPECT_DOUBLE_EQ(product_rate().value_or(-1), 0.4);

  run("DELETE FROM normalized_metrics");
  units({-14}, 10, 10);
  EXPECT_EQ(product_rate(0), std::nullopt);  // weeks 0: today and 7 days back only
  units({-7}, 5, 1);
  EXPECT_DOUBLE_EQ(product_rate(0).value_or(-1), 0.2);
}

TEST_F(RealtimeInputsTest, AccountWeekdayRateNeedsAnyOrderedUnit) {
  EXPECT_EQ(ok(sum_units_for_weekday(db(), app::test::utc_weekday(), 4)), std::nullopt);
  // One ordered unit at the window's edge is enough for the account. The units come from two
  // products, so the rate of 0.5 / 1 appears only when products are summed together.
  metric(-28, 8, "заказы_шт", 1);
  metric(0, 9, "выкупы_шт", 0.5);
  EXPECT_DOUBLE_EQ(ok(sum_units_for_weekday(db(), app::test::utc_weekday(), 4)).value_or(-1), 0.5);
}

TEST_F(RealtimeInputsTest, UnitEconomicsSumsSixMetricsPerProduct) {
  metric(-14, 1, "выкупы_руб", 100);
  metric(0, 1, "выкупы_руб", 50);
  metric(-3, 1, "хранение_руб", 7);
  metric(-15, 1, "выкупы_руб", 1000);  // outside 14 days
  metric(-1, 2, "затраты_рекламу_руб", 4);
  metric(-1, 2, "выкупы_шт", 3);
  metric(-1, 2, "комиссия_факт_руб", 2);
  metric(-1, 2, "логистика_общая_руб", 1);
  metric(-1, 0, "выкупы_руб", 500);  // the account
  metric(-1, 3, "заказы_шт", 9);     // none of the six
  auto rows = ok(sum_unit_economics_by_sku(db(), 14));
  // Sorted here so that the comparison does not rest on the order in which the read lists
  // products.
  std::ranges::sort(rows, {}, &UnitEconomicsSumRow::product_id);
  // After the id come buyout money, bought-out units, commission, logistics, storage and ad spend.
  // A metric the product lacks sums to 0, while product 0 and product 3 get no row at all.
  EXPECT_EQ(rows, (std::vector<UnitEconomicsSumRow>{{1, 150, 0, 0, 0, 7, 0}, {2, 0, 3, 2, 1, 0, 4}}));

  run("DELETE FROM normalized_metrics");
  metric(-1, 1, "выкупы_руб", 10);
  metric(-2, 1, "выкупы_руб", 20);
  // A window of 0 days still reaches back to yesterday, so the 10 counts and the 20 of two days
  // ago does not.
  EXPECT_EQ(ok(sum_unit_economics_by_sku(db(), 0)), (std::vector<UnitEconomicsSumRow>{{1, 10, 0, 0, 0, 0, 0}}));
}

TEST_F(RealtimeInputsTest, CostPriceHistoryListsEachProductsPricesByDate) {
  // The second and third rows share product, attribute and date and differ in price and in the
  // last field, so both must survive the upsert. The abc_class row must not turn up as a price.
  const db::ProductAttributeRow rows[] = {
      {std::nullopt, 1, "", "cost_price", 120, "", "", "2024-03-01", std::nullopt},
      {std::nullopt, 1, "", "cost_price", 100, "", "", "2024-01-01", std::nullopt},
      {std::nullopt, 1, "", "cost_price", 110, "", "", "2024-01-01", 77},
      {std::nullopt, 2, "", "cost_price", 50, "", "", "", std::nullopt},
      {std::nullopt, 2, "", "abc_class", 1, "", "", "2024-01-01", std::nullopt},
  };
  ok(db::bulk_upsert_product_attributes(db(), rows));
  const CostPriceHistory history = ok(list_cost_price_history(db()));
  ASSERT_EQ(history.size(), 2u);
  const std::vector<CostPricePoint> first = history.at(1);
  ASSERT_EQ(first.size(), 3u);
  // Two points of one date have no fixed order between them, so only their dates are checked, not
  // which price comes first.
  EXPECT_EQ(first[0].date, "2024-01-01");
  EXPECT_EQ(first[1].date, "2024-01-01");
  EXPECT_EQ(first[2], (CostPricePoint{"2024-03-01", 120}));
  // A price without a date is kept, with its date as empty text.
  EXPECT_EQ(history.at(2), (std::vector<CostPricePoint>{{"", 50}}));
}

TEST_F(RealtimeInputsTest, ConstantValueIsTheStoredValueOrNone) {
  ok(db::upsert_global_constant(db(), {std::nullopt, "Налог", 6, "%", ""}));
  EXPECT_EQ(get_constant_value(db(), "Налог"), 6.0);
  EXPECT_EQ(get_constant_value(db(), "tax_mode"), std::nullopt);
  // The constant read returns an optional with no error in it, so a failed query looks the same to
  // the caller as a constant that was never stored.
  run("DROP TABLE global_constants");
  EXPECT_EQ(get_constant_value(db(), "Налог"), std::nullopt);
}

TEST_F(RealtimeInputsTest, ReadsFailOnAPoisonedLock) {
  poison_lock();
  // The sums hand the lock's error to the caller, while the constant read below turns the same
  // failure into no value.
  EXPECT_EQ(sum_unit_economics_by_sku(db(), 14).error().message, "db mutex poisoned");
  EXPECT_EQ(sum_units_for_weekday(db(), 1, 4).error().message, "db mutex poisoned");
  EXPECT_EQ(get_constant_value(db(), "Налог"), std::nullopt);
}

TEST(RealtimeInputs, TodaysOrdersKeepTheirSourceOrder) {
  // The dates sit at the edges of the comparison: one with a time, an empty one, one a character
  // short, the last second of the day before, and a bare day.
  const std::vector<RealtimeOrder> orders = {
      {"2024-05-01T10:15:00", "a", 1, 10, false}, {"", "b", 2, 0, false},
      {"2024-05-0", "c", 3, 0, false},            {"2024-04-30T23:59:59", "d", 4, 0, false},
      {"2024-05-01", "e", 5, 20, true},
  };
  EXPECT_EQ(select_today_orders(orders, "2024-05-01"), (std::vector<RealtimeOrder>{orders[0], orders[4]}));
  // The day is compared as text and not parsed, so a date written without its leading zeros
  // matches nothing.
  EXPECT_TRUE(select_today_orders(orders, "2024-5-1").empty());
}

}  // namespace
}  // namespace quillon::analytics
