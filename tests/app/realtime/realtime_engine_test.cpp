// The live view's engine as tables: the hour reader, today's buckets and the baseline, the pace and
// forecast figures, the predictions and top SKUs, cost prices by date and the worked example.

#include "app/realtime/realtime_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/realtime/realtime_json.h"
#include "core/time/calendar_day.h"

namespace quillon::app {
namespace {

using std::chrono::days;

// A fixed date stands in for the clock, and the tests place their orders by day offsets from it,
// so month borders fall in known places: −14 is 2025-02-24 and −15 is 2025-02-23.
const time::CalendarDay today = time::parse_day("2025-03-10").value();

// "%Y-%m-%d" of `offset` days from today, with the time of day `clock` after a "T" when given.
std::string day_text(int offset, std::string_view clock = "") {
  std::string text = time::format_day(today + days{offset});
  if (!clock.empty()) text += "T" + std::string(clock);
  return text;
}

// The parameters run in the order the tests vary them, not in the struct's field order, so the
// braces below put the name back in second place. A new field in RealtimeOrder has to be matched
// there by position.
analytics::RealtimeOrder order(std::string date, std::int64_t nm_id = 1, double price = 100, bool cancelled = false,
                               std::string name = "") {
  return analytics::RealtimeOrder{std::move(date), std::move(name), nm_id, price, cancelled};
}

// `count` orders of one SKU at hour `hour` of the day `offset` from today.
void add_orders(std::vector<analytics::RealtimeOrder>& orders, int offset, int hour, int count, std::int64_t nm_id = 1,
                double price = 100) {
  // The leading zero is needed: the hour reader takes "T09" but gives no hour for "T5:00", so an
  // unpadded order would drop out of the hour buckets and count only in the day's totals.
  const std::string clock = (hour < 10 ? "0" : "") + std::to_string(hour) + ":30:00";
  for (int i = 0; i < count; ++i) orders.push_back(order(day_text(offset, clock), nm_id, price));
}

// Takes the position in the vector as the hour, which holds because the builders return 24 buckets
// in order from 0 to 23. at() throws on a shorter vector instead of reading past its end.
std::uint64_t bucket_orders(const std::vector<realtime::HourBucket>& hours, int hour) { return hours.at(hour).orders; }

// The zero offset makes local time equal to UTC; the test of fetched_at changes the offset on its
// own copy.
time::Now noon_utc() { return {std::chrono::sys_days(today) + std::chrono::hours{12}, std::chrono::seconds{0}}; }

// The two characters after the "T" decide the result. "+5" is read as a signed number and gives 5,
// while "-5", "5:" and a lone "0" give nothing, and 24 is refused although it is two digits.
TEST(RealtimeEngine, TheHourIsTwoDigitsOrAPlusAndOneDigitBelow24) {
  struct Case {
    std::string date;
    std::optional<std::uint8_t> hour;
  };
  const Case cases[] = {
      {"2025-03-01T14:05:00", 14}, {"2025-03-01", std::nullopt},      {"2025-03-01T24:00:00", std::nullopt},
      {"2025-03-01T+5:00", 5},     {"2025-03-01T09", 9},              {"2025-03-01T23:59:59", 23},
      {"2025-03-01T5:00", std::nullopt}, {"2025-03-01T-5:00", std::nullopt}, {"2025-03-01T0", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(realtime::order_hour(c.date), c.hour) << c.date;
}

// Two fallbacks are held here. The name comes from the subject once that is set and from the brand
// before, and the price is priceWithDisc when present, else finishedPrice (2), never the
// totalPrice of 3. An item with nothing set still converts, with zeros and no cancellation.
TEST(RealtimeEngine, AnOrderLineBecomesTheEnginesOrder) {
  market::WBOrdersItem item;
  EXPECT_EQ(realtime::realtime_order_from_item(item), order("", 0, 0, false, ""));
  item.date = "2025-03-01T14:05:00";
  item.brand = "Бренд";
  item.subject = "";
  item.nmId = 7;
  item.totalPrice = 3;
  item.finishedPrice = 2;
  item.isCancel = false;
  EXPECT_EQ(realtime::realtime_order_from_item(item), order("2025-03-01T14:05:00", 7, 2, false, "Бренд"));
  item.subject = "Платья";
  item.priceWithDisc = 1;
  item.isCancel = true;
  EXPECT_EQ(realtime::realtime_order_from_item(item), order("2025-03-01T14:05:00", 7, 1, true, "Платья"));
}

// An order without a readable hour must still reach the day's totals, so the buckets may add up to
// less than the total: here they hold 2 orders and the day has 4.
TEST(RealtimeEngine, TodaysBucketsCountOrdersWithAnHourAndTotalsEveryOrder) {
  const std::vector<analytics::RealtimeOrder> orders = {
      order(day_text(0, "14:05:00"), 1, 100, false, ""),
      order(day_text(0), 1, 50, false, "Платье"),  // no hour: totals and SKU only
      order(day_text(0, "24:00:00"), 2, 30),       // no hour either
      order(day_text(0, "+5:00"), 2, 20, false, "Юбка"),
      order(day_text(0, "10:00:00"), 3, 999, true),  // cancelled: only the count
  };
  const realtime::HourlyOrders hourly = realtime::build_hourly_orders(orders);
  ASSERT_EQ(hourly.by_hour.size(), 24u);
  for (int h = 0; h < 24; ++h) EXPECT_EQ(hourly.by_hour[h].hour, h);
  EXPECT_EQ(bucket_orders(hourly.by_hour, 14), 1u);
  EXPECT_EQ(bucket_orders(hourly.by_hour, 5), 1u);
  EXPECT_DOUBLE_EQ(hourly.by_hour[5].value_rub, 20);
  EXPECT_EQ(bucket_orders(hourly.by_hour, 10), 0u);
  EXPECT_EQ(hourly.orders, 4u);
  EXPECT_EQ(hourly.cancelled, 1u);
  // 100 + 50 + 30 + 20; the cancelled 999 is left out, and its SKU 3 gets no entry in per_sku
  // either.
  EXPECT_DOUBLE_EQ(hourly.value_rub, 200);
  ASSERT_EQ(hourly.per_sku.size(), 2u);
  // The SKU's first order carries no name, and the name of a later one fills it in.
  EXPECT_EQ(hourly.per_sku.at(1), (realtime::SkuDayTotals{"Платье", 2, 150}));
  EXPECT_EQ(hourly.per_sku.at(2), (realtime::SkuDayTotals{"Юбка", 2, 50}));
}

// The divisor is the span from the earliest day kept up to today, here 3, and not the 14 days
// asked for. Orders left out of the baseline, such as today's 9, must not stretch that span or
// enter any average.
TEST(RealtimeEngine, TheBaselineAveragesTheDaysFromItsEarliestToToday) {
  std::vector<analytics::RealtimeOrder> orders;
  add_orders(orders, -1, 10, 3);
  add_orders(orders, -2, 10, 1);
  add_orders(orders, -3, 11, 2, 1, 50);
  orders.push_back(order(day_text(-2), 1, 100));               // no hour: the day's total only
  orders.push_back(order(day_text(-1, "10:00:00"), 1, 100, true));  // cancelled earlier: ignored
  add_orders(orders, 0, 10, 9);                                 // today never enters
  add_orders(orders, -15, 10, 9);                               // before the window
  orders.push_back(order("2025-03-0", 1, 100));                 // too short to have a day
  const realtime::HourlyBaseline baseline = realtime::build_baseline_by_hour(orders, today, 14);
  EXPECT_EQ(baseline.span_days, 3u);
  ASSERT_EQ(baseline.days.size(), 3u);
  // Days come out oldest first, whatever the order of the input, which began with −1.
  EXPECT_EQ(baseline.days[0].day, day_text(-3));
  EXPECT_EQ(baseline.days[2].day, day_text(-1));
  EXPECT_EQ(baseline.days[1].orders, 2u);
  EXPECT_EQ(baseline.days[2].orders, 3u);
  ASSERT_EQ(baseline.by_hour.size(), 24u);
  // The hour's order count is rounded to a whole number, but its value is not: 4 orders of 100
  // over 3 days give 1 order and 133.33 roubles. A mean price can therefore not be worked out from
  // a bucket.
  EXPECT_EQ(bucket_orders(baseline.by_hour, 10), 1u);  // 4 / 3
  EXPECT_DOUBLE_EQ(baseline.by_hour[10].value_rub, 400.0 / 3);
  EXPECT_EQ(bucket_orders(baseline.by_hour, 11), 1u);  // 2 / 3 rounds up
  EXPECT_DOUBLE_EQ(baseline.by_hour[11].value_rub, 100.0 / 3);
  // 2 + 2 + 3 orders over 3 days. The order without an hour is among them, so this average can
  // exceed the sum of the hourly ones.
  EXPECT_DOUBLE_EQ(baseline.avg_orders_per_day, 7.0 / 3);
}

// Days without orders inside the span still divide. Five orders on day −5 alone give a span of 5
// and one order an hour, not five. Day −14 is the earliest the window of 14 still takes.
TEST(RealtimeEngine, TheBaselineSpanAndItsRounding) {
  struct Case {
    std::vector<int> day_offsets;  // one order at 10:30 on each
    std::uint32_t span;
    std::uint64_t hour_10_orders;
  };
  const Case cases[] = {
      {{-14}, 14, 0},                 // 1 / 14
      {{-1}, 1, 1},
      {{-1, -2, -2}, 2, 2},           // 3 / 2 = 1.5, half away from zero
      {{-2}, 2, 1},                   // 0.5
      {{-5, -5, -5, -5, -5}, 5, 1},
  };
  for (const Case& c : cases) {
    std::vector<analytics::RealtimeOrder> orders;
    for (int offset : c.day_offsets) add_orders(orders, offset, 10, 1);
    const realtime::HourlyBaseline baseline = realtime::build_baseline_by_hour(orders, today, 14);
    EXPECT_EQ(baseline.span_days, c.span) << c.day_offsets.size();
    EXPECT_EQ(bucket_orders(baseline.by_hour, 10), c.hour_10_orders) << c.span;
  }
  // An earliest day that is no date counts the days instead.
  std::vector<analytics::RealtimeOrder> odd = {order("2025-02-30T10:00:00"), order(day_text(-1, "10:00:00"))};
  // 2025-02-30 cannot be turned into a date to measure from, yet it is kept as a day of its own.
  // With the order of day −1 that makes two distinct days, where day −1 alone would give a span of
  // 1.
  EXPECT_EQ(realtime::build_baseline_by_hour(odd, today, 14).span_days, 2u);

  // With no orders there is nothing to divide by: the span is 0 and the average a plain 0, while
  // the 24 buckets are still there for callers that index by hour.
  const realtime::HourlyBaseline empty = realtime::build_baseline_by_hour({}, today, 14);
  EXPECT_EQ(empty.span_days, 0u);
  EXPECT_TRUE(empty.days.empty());
  EXPECT_EQ(empty.by_hour.size(), 24u);
  EXPECT_EQ(empty.avg_orders_per_day, 0);
}

// A date equal to an entry's own date already takes that entry (320 on 2025-02-01), and a date
// before the first entry takes the first price, 300, instead of none. Only a SKU with no entries,
// or one not in the history, has no cost.
TEST(RealtimeEngine, CostPriceIsTheLastOneDatedUpToTheDay) {
  const analytics::CostPriceHistory history = {{5, {{"2025-01-10", 300}, {"2025-02-01", 320}}}, {6, {}}};
  struct Case {
    std::int64_t nm_id;
    std::string date;
    std::optional<double> cost;
  };
  const Case cases[] = {
      {5, "2025-01-20", 300}, {5, "2025-02-01", 320}, {5, "2025-01-05", 300}, {5, "2025-12-31", 320},
      {6, "2025-01-20", std::nullopt}, {7, "2025-01-20", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(realtime::cost_price_for_sku_at(history, c.nm_id, c.date), c.cost) << c.date;
  EXPECT_EQ(realtime::cost_price_for_sku_at({{5, {{"", 100}, {"2025-01-10", 300}}}}, 5, "2025-01-01"), 100);
}

// Today's orders of `skus` SKUs, SKU n with n orders of 100 each at 09:00.
realtime::HourlyOrders orders_of_skus(int skus) {
  std::vector<analytics::RealtimeOrder> orders;
  for (int sku = 1; sku <= skus; ++sku) add_orders(orders, 0, 9, sku, sku, 100);
  return realtime::build_hourly_orders(orders);
}

// SKUs 1 and 2 tie at 3 orders, so value decides: 600 goes before 300. The other ten have one
// order each, and two of those fall off the list.
TEST(RealtimeEngine, TheTopKeepsTenSkusByOrdersThenValue) {
  std::vector<analytics::RealtimeOrder> orders;
  for (int sku = 1; sku <= 12; ++sku) add_orders(orders, 0, 9, sku <= 2 ? 3 : 1, sku, sku == 2 ? 200 : 100);
  const realtime::BuyoutRates rates = {};
  const realtime::RealtimeToday result = predict_buyouts_and_profit(realtime::build_hourly_orders(orders), rates, {},
                                                                    {}, 0.06, 0, day_text(0), 5.0, noon_utc(), 7);
  ASSERT_EQ(result.by_sku_top.size(), 10u);
  EXPECT_EQ(result.by_sku_top[0].nm_id, 2);  // 3 orders, 600
  EXPECT_EQ(result.by_sku_top[1].nm_id, 1);  // 3 orders, 300
  for (const realtime::SkuTop& row : result.by_sku_top) {
    EXPECT_EQ(row.buyout_rate_used, 0.7);
    EXPECT_EQ(row.buyout_rate_source, "default");
  }
  // The totals are taken before the cut to ten: 2 × 3 + 10 × 1 = 16 orders, and all 12 SKUs count
  // as having low history, since none has a rate.
  EXPECT_EQ(result.orders_today, 16u);
  // The week comparison and the cache age are passed in and copied to the result unchanged.
  EXPECT_EQ(result.vs_last_week_pct, 5.0);
  EXPECT_EQ(result.data_quality.cache_age_seconds, 7u);
  EXPECT_EQ(result.data_quality.skus_with_low_history, 12u);
  EXPECT_TRUE(result.baseline_by_hour.empty());
  EXPECT_TRUE(result.yesterday_by_hour.empty());
  // Tests for presence and not for value: the prediction leaves these optionals unset, and a tempo
  // of 0 would fail here too.
  EXPECT_FALSE(result.tempo_pct || result.forecast || result.ad_today);
}

// The two SKUs separate the sums. SKU 2 still adds 0.7 × 500 to the buyouts by the default rate,
// but with no cost price it adds nothing to the profit, which is SKU 1's alone.
TEST(RealtimeEngine, PredictionsUseEachSkusRateCostAndTax) {
  // SKU 1: 2 orders of 1000 (weekday rate 0.5, cost 300, own unit economics); SKU 2: 1 order of 500
  // (no rate, no cost).
  std::vector<analytics::RealtimeOrder> orders;
  add_orders(orders, 0, 9, 2, 1, 1000);
  add_orders(orders, 0, 9, 1, 2, 500);
  const realtime::BuyoutRates rates = {{1, {0.5, realtime::BuyoutSource::weekday_match}}};
  const analytics::CostPriceHistory costs = {{1, {{"2025-01-01", 300}}}};
  const realtime::UnitEconomicsBySku economics = {{1, {0.1, 50, 10, 40}}};
  // q = 1000 − 100 − 300 − 50 − 10 − 40 = 500 per unit.
  struct Case {
    std::int32_t tax_mode;
    double profit;  // (q − t) × 2 × 0.5
  };
  // Mode 1 taxes the profit before tax, 0.06 × 500 = 30 a unit; modes 0 and 2 tax the price, 0.06
  // × 1000 = 60. The factor 1.0 is 2 orders times the rate of 0.5.
  const Case cases[] = {{1, (500 - 30) * 1.0}, {0, (500 - 60) * 1.0}, {2, (500 - 60) * 1.0}};
  for (const Case& c : cases) {
    const realtime::RealtimeToday result =
        predict_buyouts_and_profit(realtime::build_hourly_orders(orders), rates, costs, economics, 0.06, c.tax_mode,
                                   day_text(0), {}, noon_utc(), 0);
    EXPECT_DOUBLE_EQ(result.predicted_buyouts_rub, 0.5 * 2000 + 0.7 * 500) << c.tax_mode;
    EXPECT_DOUBLE_EQ(result.predicted_profit_rub, c.profit) << c.tax_mode;
    EXPECT_EQ(result.data_quality.skus_with_low_history, 1u);
    // Both notes are joined in a fixed order, missing cost first, and the text is compared letter
    // for letter, so any rewording has to be made here too.
    EXPECT_EQ(result.data_quality.warning,
              "Для 1 SKU не задана себестоимость — прогноз прибыли неполный · Для 1 SKU мало истории — buyout "
              "взят средний по кабинету");
  }

  // A loss per unit: mode 1 takes no tax, any other mode the rate of the price. Default economics:
  // q = 100 − 22 − 200 − 60 = −182.
  const realtime::HourlyOrders cheap = orders_of_skus(1);
  const analytics::CostPriceHistory dear = {{1, {{"", 200}}}};
  // With a rate of 1.0 and a single order of 100, the predicted profit is the profit of one unit,
  // so the two checks below read off q and the tax directly.
  const realtime::BuyoutRates full = {{1, {1.0, realtime::BuyoutSource::weekday_match}}};
  EXPECT_DOUBLE_EQ(realtime::predict_buyouts_and_profit(cheap, full, dear, {}, 0.06, 1, day_text(0), {}, noon_utc(), 0)
                       .predicted_profit_rub,
                   -182);
  // The tax on the price is due even at a loss: 0.06 × 100 = 6, and −182 − 6 = −188.
  EXPECT_DOUBLE_EQ(realtime::predict_buyouts_and_profit(cheap, full, dear, {}, 0.06, 0, day_text(0), {}, noon_utc(), 0)
                       .predicted_profit_rub,
                   -188);
  const realtime::RealtimeToday complete =
      predict_buyouts_and_profit(cheap, full, dear, {}, 0.06, 0, day_text(0), {}, noon_utc(), 0);
  // A complete input leaves the warning unset, not an empty text, and it is then written as null
  // in the JSON.
  EXPECT_EQ(complete.data_quality.warning, std::nullopt);
  EXPECT_EQ(complete.data_quality.skus_with_low_history, 0u);
}

TEST(RealtimeEngine, FetchedAtIsLocalWithItsOffsetAndAFractionOnlyWhenThere) {
  const realtime::HourlyOrders none = realtime::build_hourly_orders({});
  time::Now now = noon_utc();
  now.local_offset = std::chrono::hours{3};
  EXPECT_EQ(realtime::predict_buyouts_and_profit(none, {}, {}, {}, 0, 0, day_text(0), {}, now, 0).fetched_at,
            "2025-03-10T15:00:00+03:00");
  // Both the fraction and the day change are checked at once: 12:00:00.120 UTC at +14:00 is
  // 02:00:00.120 of the next day.
  now.utc += std::chrono::milliseconds{120};
  now.local_offset = std::chrono::hours{14};
  EXPECT_EQ(realtime::predict_buyouts_and_profit(none, {}, {}, {}, 0, 0, day_text(0), {}, now, 0).fetched_at,
            "2025-03-11T02:00:00.120+14:00");
}

// Baseline days at offsets −1 and −2 of 10 orders each, 4 and 6 of them before noon.
realtime::HourlyBaseline worked_baseline() {
  // Averaged over two days this gives 2, 3, 2 and 3 orders at hours 9, 11, 13 and 15, so 5 of a
  // typical 10 come before noon. The counts are chosen to divide evenly, and hourly rounding
  // changes nothing.
  std::vector<analytics::RealtimeOrder> orders;
  add_orders(orders, -1, 9, 4);
  add_orders(orders, -1, 15, 6);
  add_orders(orders, -2, 11, 6);
  add_orders(orders, -2, 13, 4);
  return realtime::build_baseline_by_hour(orders, today, 14);
}

// A count of 0 gives 24 empty buckets, which is how the tests express a day without orders.
std::vector<realtime::HourBucket> today_hours(int hour, int count) {
  std::vector<analytics::RealtimeOrder> orders;
  add_orders(orders, 0, hour, count);
  return realtime::build_hourly_orders(orders).by_hour;
}

// Today's 8 orders before noon stand against a typical 5, hence +60 %. Half of a typical day (5 of
// 10) lies before noon, so the forecast divides today's orders, value and profit by 0.5.
TEST(RealtimeEngine, TheWorkedExampleAtNoon) {
  const realtime::HourlyBaseline baseline = worked_baseline();
  ASSERT_EQ(baseline.span_days, 2u);
  const auto hours = today_hours(10, 8);
  // value_or(0) turns a missing result into an ordinary failed comparison instead of an exception.
  EXPECT_DOUBLE_EQ(realtime::compute_tempo_pct(hours, baseline, 12).value_or(0), 60.0);
  const auto forecast = realtime::forecast_end_of_day(hours, 8, 8000.0, 1000.0, baseline, 12);
  ASSERT_TRUE(forecast);
  EXPECT_EQ(forecast->orders_eod, 16u);
  EXPECT_DOUBLE_EQ(forecast->value_eod_rub, 16000.0);
  EXPECT_DOUBLE_EQ(forecast->profit_eod_rub, 2000.0);
  // The days had 0.4 and 0.6 of their orders before noon, each 0.1 from the mean of 0.5, and 0.1 /
  // 0.5 is 20 %. A larger figure thus means a wider spread, not a surer forecast. The tolerance
  // allows for those fractions being inexact in binary.
  EXPECT_NEAR(forecast->confidence_pct, 20.0, 1e-9);
  EXPECT_DOUBLE_EQ(forecast->vs_typical_pct, 60.0);
  // The rank is one plus the number of baseline days with more orders than the forecast; neither
  // day's 10 exceeds 16.
  EXPECT_EQ(forecast->day_rank, 1u);
}

TEST(RealtimeEngine, PaceAndForecastNeedHoursBaselineAndOrders) {
  const realtime::HourlyBaseline baseline = worked_baseline();
  const auto no_orders = today_hours(10, 0);
  // The hour passed to the functions is itself left out, so these 8 orders at hour 10 count from
  // hour 11 on and not at hour 10.
  const auto hours = today_hours(10, 8);

  // At hour 0 nothing is before the hour.
  EXPECT_EQ(realtime::compute_tempo_pct(hours, baseline, 0), std::nullopt);
  EXPECT_EQ(realtime::compute_vs_last_week_pct(hours, baseline, today, 0), std::nullopt);
  EXPECT_EQ(realtime::forecast_end_of_day(hours, 8, 800, 0, baseline, 0), std::nullopt);

  // No order today with a typical pace of at least 0.5 before the hour.
  EXPECT_DOUBLE_EQ(realtime::compute_tempo_pct(no_orders, baseline, 12).value_or(0), -100.0);
  // No orders give a pace of −100 % but no forecast: there is nothing to scale up, and a predicted
  // zero is not returned in its place.
  EXPECT_EQ(realtime::forecast_end_of_day(no_orders, 0, 0, 0, baseline, 12), std::nullopt);
  // No baseline order comes before 9:00, so the typical pace is below 0.5.
  EXPECT_EQ(realtime::compute_tempo_pct(hours, baseline, 9), std::nullopt);
  // Orders today but none before the hour.
  EXPECT_EQ(realtime::forecast_end_of_day(hours, 8, 800, 0, baseline, 10), std::nullopt);
  // Without a baseline.
  const realtime::HourlyBaseline empty = realtime::build_baseline_by_hour({}, today, 14);
  EXPECT_EQ(realtime::compute_tempo_pct(hours, empty, 12), std::nullopt);
  EXPECT_EQ(realtime::forecast_end_of_day(hours, 8, 800, 0, empty, 12), std::nullopt);
}

TEST(RealtimeEngine, ForecastShareLimits) {
  // 100 baseline orders over two days, 2 of them (1 %) before 10:00 and every one before 23:00.
  std::vector<analytics::RealtimeOrder> orders;
  add_orders(orders, -1, 9, 2);
  add_orders(orders, -1, 20, 48);
  add_orders(orders, -2, 22, 50);
  // Per typical day this is 1 order at hour 9, 24 at hour 20 and 25 at hour 22. The share before
  // 10:00 is 1 / 50 = 0.02, and scaling by it would turn 3 orders into 150.
  const realtime::HourlyBaseline baseline = realtime::build_baseline_by_hour(orders, today, 14);
  const auto hours = today_hours(9, 3);
  EXPECT_EQ(realtime::forecast_end_of_day(hours, 3, 300, 0, baseline, 10), std::nullopt);  // share 0.02 < 0.05

  // The whole typical day lies before the hour: orders_eod = the orders before it, at least today's.
  const auto at_23 = realtime::forecast_end_of_day(hours, 3, 300, 30, baseline, 23);
  ASSERT_TRUE(at_23);
  EXPECT_EQ(at_23->orders_eod, 3u);
  EXPECT_DOUBLE_EQ(at_23->value_eod_rub, 300);
  EXPECT_EQ(at_23->day_rank, 3u);  // both baseline days had more than 3
  // The buckets hold 3 orders but the day's total is 5. The forecast never goes below what has
  // already been ordered, so it is 5 and not 3.
  const auto with_late_orders = forecast_end_of_day(hours, 5, 500, 50, baseline, 23);  // 2 orders had no hour
  ASSERT_TRUE(with_late_orders);
  EXPECT_EQ(with_late_orders->orders_eod, 5u);
  EXPECT_DOUBLE_EQ(with_late_orders->vs_typical_pct, (5.0 - 50) / 50 * 100);
}

// A spread needs at least two days to compare, so a single day gets the fixed figure of 60 in
// place of a computed one.
TEST(RealtimeEngine, ConfidenceNeedsTwoBaselineDays) {
  std::vector<analytics::RealtimeOrder> orders;
  add_orders(orders, -1, 9, 4);
  add_orders(orders, -1, 15, 6);
  const realtime::HourlyBaseline one_day = realtime::build_baseline_by_hour(orders, today, 14);
  const auto forecast = realtime::forecast_end_of_day(today_hours(10, 8), 8, 800, 0, one_day, 12);
  ASSERT_TRUE(forecast);
  EXPECT_EQ(forecast->confidence_pct, 60);

  // Equal shares give no spread, held up to 3.
  add_orders(orders, -2, 9, 4);
  add_orders(orders, -2, 15, 6);
  // Both days now have 4 of 10 orders before noon, a spread of exactly 0, which is raised to the
  // lower limit of 3.
  const auto steady =
      forecast_end_of_day(today_hours(10, 8), 8, 800, 0, realtime::build_baseline_by_hour(orders, today, 14), 12);
  ASSERT_TRUE(steady);
  EXPECT_EQ(steady->confidence_pct, 3);
}

// The comparison uses the hours of that single day and not the averaged buckets: 6 orders today
// against 4 before noon on day −7 is +50 %. The 50 orders of day −6 would change the result if a
// neighbouring day were taken.
TEST(RealtimeEngine, LastWeekIsTheSameHoursSevenDaysBefore) {
  std::vector<analytics::RealtimeOrder> orders;
  add_orders(orders, -7, 9, 4);
  add_orders(orders, -7, 15, 4);
  add_orders(orders, -6, 9, 50);
  const realtime::HourlyBaseline baseline = realtime::build_baseline_by_hour(orders, today, 14);
  EXPECT_DOUBLE_EQ(realtime::compute_vs_last_week_pct(today_hours(10, 6), baseline, today, 12).value_or(0), 50.0);
  EXPECT_EQ(realtime::compute_vs_last_week_pct(today_hours(10, 6), baseline, today, 9), std::nullopt);  // none before 9
  // The first 8 entries are the orders of day −7, so this step relies on their having been added
  // first. What remains is day −6 only, and a missing week-ago day gives no figure.
  const realtime::HourlyBaseline without_week_ago = realtime::build_baseline_by_hour(
      std::vector<analytics::RealtimeOrder>(orders.begin() + 8, orders.end()), today, 14);
  EXPECT_EQ(realtime::compute_vs_last_week_pct(today_hours(10, 6), without_week_ago, today, 12), std::nullopt);
}

// The text is compared whole, so the order of keys is part of the contract. Unset optionals are
// written as null and their keys kept, and whole doubles keep a ".0" (12.0) where counts have
// none.
TEST(RealtimeEngine, TheResultIsWrittenWithEveryKeyInOrder) {
  realtime::RealtimeToday result;
  result.fetched_at = "2025-03-10T12:00:00+03:00";
  result.orders_value_rub = 12;
  // JSON has no way to write infinity, so the writer puts null for it.
  result.predicted_profit_rub = std::numeric_limits<double>::infinity();
  result.by_hour = {realtime::HourBucket{3, 2, 1.5}};
  // The quotes and the line break have to come out escaped; in the raw strings below, \" and \n
  // are a backslash and a letter or quote, just as they stand in the JSON.
  result.by_sku_top = {realtime::SkuTop{5, "Платье \"макси\"\n", 2, 10, 0.7, "default"}};
  result.forecast = realtime::RealtimeForecast{16, 16000, 2000, 20, 60, 1};
  EXPECT_EQ(serialize_realtime_today(result),
            R"({"fetched_at":"2025-03-10T12:00:00+03:00","orders_today":0,"orders_value_rub":12.0,)"
            R"("cancelled_today":0,"predicted_buyouts_rub":0.0,"predicted_profit_rub":null,"vs_last_week_pct":null,)"
            R"("by_hour":[{"hour":3,"orders":2,"value_rub":1.5}],"baseline_by_hour":[],"yesterday_by_hour":[],)"
            R"("baseline_days":0,"tempo_pct":null,)"
            R"("forecast":{"orders_eod":16,"value_eod_rub":16000.0,"profit_eod_rub":2000.0,"confidence_pct":20.0,)"
            R"("vs_typical_pct":60.0,"day_rank":1},"ad_today":null,)"
            R"("by_sku_top":[{"nm_id":5,"product_name":"Платье \"макси\"\n","orders":2,"value_rub":10.0,)"
            R"("buyout_rate_used":0.7,"buyout_rate_source":"default"}],)"
            R"("data_quality":{"skus_with_low_history":0,"warning":null,"cache_age_seconds":0}})");
  // The clone must keep every field, the infinite profit included, as infinity compares equal to
  // itself; a NaN there would make this check fail.
  EXPECT_EQ(clone_realtime_today(result), result);
}

}  // namespace
}  // namespace quillon::app
