// The live view's vault inputs: buyout rates with their fallbacks, the tax constants and the unit
// economics with theirs, and the failure texts.

#include "app/realtime/realtime_loads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/analytics/store/normalized_metrics.h"
#include "tests/app/analytics/analytics_store_support.h"
#include "tests/app/analytics/utc_days.h"
#include "tests/app/realtime/realtime_test_support.h"

namespace quillon::app {
namespace {

using analytics::test::ok;

// Both loaders run against the fixture's own database. The helpers that load check the result with
// a non-fatal expectation and then return an empty value, so a failed load is reported with its
// error text and the test goes on. The error is streamed into the expectation, and gtest evaluates
// that part only on failure, when an error exists.
class RealtimeLoads : public analytics::test::AnalyticsStoreTest {
 protected:
  // One row of `metric` for `product` dated `days_from_today` from SQLite's UTC today.
  void metric(std::int64_t product, std::string name, double value, int days_from_today = 0) {
    market::NormalizedMetricRow row;
    row.date = test::utc_day(days_from_today);
    row.product_id = product;
    row.metric = std::move(name);
    row.value = value;
    // The span views the one local row, so it is valid only for the length of this call.
    analytics::test::ok(
        analytics::insert_normalized_metric(db(), std::span<const market::NormalizedMetricRow>(&row, 1)));
  }
  void constant(std::string_view key, double value) {
    run(fmt::format("INSERT INTO global_constants (key, value) VALUES ('{}', {})", key, value));
  }
  // The weekday passed is that of UTC today. Rows dated 0 or 7 days back therefore match it, and a
  // row dated 1 day back does not.
  realtime::BuyoutRates rates(const std::vector<std::int64_t>& skus) {
    auto loaded = realtime::load_buyout_rates(db(), skus, test::utc_weekday());
    EXPECT_TRUE(loaded) << loaded.error();
    return loaded.value_or(realtime::BuyoutRates{});
  }
  realtime::UnitEconomicsBySku economics(const std::vector<std::int64_t>& skus) {
    auto loaded = realtime::load_unit_economics(db(), skus);
    EXPECT_TRUE(loaded) << loaded.error();
    return loaded.value_or(realtime::UnitEconomicsBySku{});
  }
};

TEST_F(RealtimeLoads, BuyoutRatesFallBackToTheAccountThenToTheDefault) {
  // SKU 1: 5 ordered units this weekday (its own rate); SKU 2: 4 (the account's); SKU 3: none.
  metric(1, "заказы_шт", 5);
  metric(1, "выкупы_шт", 4);
  // Seven days back is the same weekday as today, so these rows count towards today's rate.
  metric(2, "заказы_шт", 4, -7);
  metric(2, "выкупы_шт", 1, -7);
  const realtime::BuyoutRates loaded = rates({1, 2, 3});
  EXPECT_EQ(loaded.at(1), (realtime::BuyoutRate{0.8, realtime::BuyoutSource::weekday_match}));
  // The account sums both SKUs: 4 + 1 bought out of 5 + 4 ordered gives 5/9. SKU 2's own 1/4 is
  // passed over because 4 ordered units are too few, while SKU 1 with 5 keeps its own 4/5 = 0.8.
  EXPECT_EQ(loaded.at(2), (realtime::BuyoutRate{5.0 / 9, realtime::BuyoutSource::kabinet_avg}));
  EXPECT_EQ(loaded.at(3), (realtime::BuyoutRate{5.0 / 9, realtime::BuyoutSource::kabinet_avg}));

  run("DELETE FROM normalized_metrics");
  metric(2, "заказы_шт", 4, -1);  // another weekday: the account has no ordered units on this one
  EXPECT_EQ(rates({2}).at(2), realtime::default_buyout_rate);
  EXPECT_EQ(realtime::buyout_source_text(realtime::default_buyout_rate.source), "default");
}

TEST_F(RealtimeLoads, TaxSettingsReadTheModeAndThePercent) {
  // With no constants stored the settings are mode 0 and 0.06. A stored percent comes back as a
  // fraction, so 15 below is read as 0.15.
  EXPECT_EQ(realtime::load_tax_settings(db()), (realtime::TaxSettings{0, 0.06}));
  struct Case {
    double stored_mode;
    std::int32_t mode;
  };
  // The stored mode is a double: its fraction is cut towards zero (-1.7 gives -1, not -2), and
  // values beyond 32 bits stop at the nearest limit. The lowest limit is written as a subtraction
  // so that both literals fit an int.
  const Case cases[] = {{1.7, 1}, {-1.7, -1}, {2, 2}, {1e12, 2147483647}, {-1e12, -2147483647 - 1}};
  for (const Case& c : cases) {
    run("DELETE FROM global_constants");
    constant("tax_mode", c.stored_mode);
    constant("Налог", 15);
    EXPECT_EQ(realtime::load_tax_settings(db()), (realtime::TaxSettings{c.mode, 0.15})) << c.stored_mode;
  }
}

TEST_F(RealtimeLoads, UnitEconomicsFallBackToTheAccountThenToTheDefaults) {
  // SKU 1: 10 units, 1000 roubles of its own; SKU 2: 4 units only.
  metric(1, "выкупы_шт", 10);
  metric(1, "выкупы_руб", 1000);
  metric(1, "комиссия_факт_руб", 2000);
  metric(1, "логистика_общая_руб", 500);
  metric(1, "хранение_руб", -30);
  metric(1, "затраты_рекламу_руб", 100);
  metric(2, "выкупы_шт", 4, -3);
  metric(2, "выкупы_руб", 1000, -3);
  metric(2, "логистика_общая_руб", 140, -3);
  const realtime::UnitEconomicsBySku loaded = economics({1, 2, 3});
  // Commission 2000 on 1000 roubles would be 2 and is capped at 0.95. Logistics is 500 / 10 = 50,
  // the negative storage sum is raised to 0, and ads are 100 / 10 = 10.
  EXPECT_EQ(loaded.at(1), (realtime::UnitEconomics{0.95, 50, 0, 10}));
  // The account: 14 units, 2000 roubles, commission 2000, logistics 640, storage −30, ads 100.
  const realtime::UnitEconomics account{0.95, 640.0 / 14, 0, 100.0 / 14};
  // SKU 2 alone would have logistics of 140 / 4 = 35, so this value shows that its 4 units did not
  // count as enough. The account's commission share, 2000 / 2000 = 1, is capped at 0.95 as well.
  EXPECT_EQ(loaded.at(2), account);
  EXPECT_EQ(loaded.at(3), account);

  run("DELETE FROM normalized_metrics WHERE product_id = 1");
  // With SKU 1 gone the account holds just SKU 2's 4 units, too few for the account's own figures,
  // so the defaults apply.
  EXPECT_EQ(economics({2}).at(2), realtime::UnitEconomics{});
  EXPECT_EQ(realtime::UnitEconomics{}, (realtime::UnitEconomics{0.22, 60, 0, 0}));
}

TEST_F(RealtimeLoads, DatabaseFailuresAreWorded) {
  run("DROP TABLE normalized_metrics");
  const std::vector<std::int64_t> skus = {1};
  EXPECT_TRUE(test::failure(realtime::load_buyout_rates(db(), skus, 1))
                  .starts_with("Ошибка расчёта buyout_rate по кабинету: "));
  EXPECT_TRUE(test::failure(realtime::load_unit_economics(db(), skus)).starts_with("Ошибка чтения юнит-экономики: "));
  // The tax constants live in global_constants, which the dropped table does not touch, so this
  // load still gives its defaults.
  EXPECT_EQ(realtime::load_tax_settings(db()), (realtime::TaxSettings{0, 0.06}));
}

}  // namespace
}  // namespace quillon::app
