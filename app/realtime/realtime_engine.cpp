/*
 * Computes the live day's figures from values already in memory, with the current time passed in
 * rather than read here. Marketplace orders are brought into one form, then grouped by hour for
 * today and by day and hour for the baseline. Today's totals per SKU lead to the predicted buyouts
 * and profit, while tempo, the comparison with last week and the forecast set today's hours
 * against the baseline. Those comparisons count the hours before the current one, which is still
 * running, and give no value when there is too little to divide by.
 */
#include "app/realtime/realtime_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <utility>

#include <fmt/format.h>

#include "core/time/rfc3339.h"

namespace quillon::realtime {
namespace {

constexpr std::size_t day_length = 10;
// A share below 5% would multiply the orders so far by more than 20, so no forecast is made from
// it.
constexpr double min_forecast_share = 0.05;
// Below half an order by this hour on a typical day, a single order would already read as a jump
// of over 100%.
constexpr double min_typical_orders = 0.5;
constexpr double confidence_floor = 3;
constexpr double confidence_ceiling = 60;

// Position and hour number agree, which lets the other functions index a bucket directly by the
// hour.
std::vector<HourBucket> empty_hours() {
  std::vector<HourBucket> hours(hours_per_day);
  for (std::size_t h = 0; h < hours_per_day; ++h) hours[h].hour = static_cast<std::uint8_t>(h);
  return hours;
}

void add_order(HourBucket& bucket, double price) {
  bucket.orders += 1;
  bucket.value_rub += price;
}

// An order whose hour cannot be read is left out of the hours, yet the callers still count it in
// their totals, so the buckets may add up to less than the total.
void add_to_hour(std::vector<HourBucket>& hours, const analytics::RealtimeOrder& order) {
  if (const auto hour = order_hour(order.date_time)) add_order(hours[*hour], order.price);
}

// The given hour itself is excluded: 10 sums the buckets 0 to 9. The bound by size also lets a
// shorter or empty list through.
std::uint64_t orders_before(std::span<const HourBucket> hours, unsigned hour) {
  std::uint64_t sum = 0;
  for (std::size_t h = 0; h < std::min<std::size_t>(hour, hours.size()); ++h) sum += hours[h].orders;
  return sum;
}

std::uint64_t baseline_orders_before(const HourlyBaseline& baseline, unsigned hour) {
  std::uint64_t sum = 0;
  for (const BaselineDay& day : baseline.days) sum += orders_before(day.hours, hour);
  return sum;
}

// Uses the days' own totals, which include orders without a readable hour.
std::uint64_t baseline_orders(const HourlyBaseline& baseline) {
  std::uint64_t sum = 0;
  for (const BaselineDay& day : baseline.days) sum += day.orders;
  return sum;
}

// Checks only the length and the two dashes, not the digits, so a text that passes may still fail
// to parse as a day.
bool is_dated_text(std::string_view text) {
  return text.size() >= day_length && text[4] == '-' && text[7] == '-';
}

// Whole days from the earliest baseline day to today; the number of days when it is no date.
std::int64_t span_from_earliest(const HourlyBaseline& baseline, time::CalendarDay today) {
  // Needs at least one baseline day. The first is the earliest because the days come out of a map
  // ordered by their text.
  const auto earliest = time::parse_day(baseline.days.front().day);
  if (!earliest) return static_cast<std::int64_t>(baseline.days.size());
  return (today - *earliest).count();
}

std::uint64_t rounded_count(double value) { return static_cast<std::uint64_t>(std::round(value)); }

// The spread of the days' own shares before this hour; 60 with fewer than two days.
double confidence_of(const HourlyBaseline& baseline, unsigned hour) {
  // Standard deviation of the shares relative to their mean, in percent, so a smaller number means
  // steadier days. Shares of 0.4 and 0.6 have a mean of 0.5 and a deviation of 0.1, which gives
  // 20.
  std::vector<double> shares;
  for (const BaselineDay& day : baseline.days) {
    if (day.orders == 0) continue;
    shares.push_back(static_cast<double>(orders_before(day.hours, hour)) / static_cast<double>(day.orders));
  }
  if (shares.size() < 2) return confidence_ceiling;
  const double count = static_cast<double>(shares.size());
  double mean = 0;
  for (double share : shares) mean += share;
  mean /= count;
  double variance = 0;
  for (double share : shares) variance += (share - mean) * (share - mean);
  const double deviation = std::sqrt(variance / count);
  // When hardly any baseline orders fall before this hour, the mean is about zero and cannot serve
  // as a divisor.
  if (mean <= 0.000001) return confidence_ceiling;
  return std::clamp(deviation / mean * 100, confidence_floor, confidence_ceiling);
}

// The notes on incomplete inputs, joined with " · "; none when the inputs were complete.
std::optional<std::string> joined_warnings(std::uint64_t without_cost, std::uint64_t low_history) {
  std::optional<std::string> warning;
  const auto add = [&](std::string text) { warning = warning ? *warning + " · " + text : std::move(text); };
  if (without_cost > 0) add(fmt::format("Для {} SKU не задана себестоимость — прогноз прибыли неполный", without_cost));
  if (low_history > 0) add(fmt::format("Для {} SKU мало истории — buyout взят средний по кабинету", low_history));
  return warning;
}

// The profit per unit after tax: mode 1 taxes the profit (none when negative), every other mode the price.
double unit_profit_after_tax(double price, double cost, const UnitEconomics& unit, double tax_rate,
                             std::int32_t tax_mode) {
  // With a price of 1000, a cost of 400, a commission rate of 0.15 and no other costs, 450 is left
  // before tax. At a tax rate of 0.06, mode 1 takes 27 and leaves 423; any other mode takes 60 and
  // leaves 390.
  const double before_tax = price - unit.commission_rate * price - cost - unit.logistics_per_unit -
                            unit.storage_per_unit - unit.ads_per_unit;
  const double tax = tax_mode == 1 ? tax_rate * std::max(before_tax, 0.0) : tax_rate * price;
  return before_tax - tax;
}

}  // namespace

// default_rate leaves the switch for the last return, which also gives any value outside the
// enumerators a text.
std::string_view buyout_source_text(BuyoutSource source) {
  switch (source) {
    case BuyoutSource::weekday_match:
      return "weekday_match";
    case BuyoutSource::kabinet_avg:
      return "kabinet_avg";
    case BuyoutSource::default_rate:
      break;
  }
  return "default";
}

// Reads the characters at 11 and 12, just after the day and one separator, which is not checked.
// "09" gives 9, and a '+' in the first place adds no tens, so "+9" gives 9 too. Results from
// hours_per_day up are refused, which keeps the value valid as a bucket index.
std::optional<std::uint8_t> order_hour(std::string_view date_text) {
  if (date_text.size() < 13) return std::nullopt;
  const char first = date_text[11];
  const char second = date_text[12];
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!is_digit(second)) return std::nullopt;
  int hour = second - '0';
  if (is_digit(first)) {
    hour += (first - '0') * 10;
  } else if (first != '+') {
    return std::nullopt;
  }
  if (hour >= static_cast<int>(hours_per_day)) return std::nullopt;
  return static_cast<std::uint8_t>(hour);
}

// Missing fields get neutral values instead of dropping the order, so orders without nmId gather
// under SKU 0. An empty subject counts as missing and gives way to the brand.
analytics::RealtimeOrder realtime_order_from_item(const market::WBOrdersItem& item) {
  const auto named = [](const std::optional<std::string>& text) { return text && !text->empty(); };
  analytics::RealtimeOrder order;
  order.date_time = item.date.value_or("");
  if (named(item.subject)) {
    order.name = *item.subject;
  } else if (named(item.brand)) {
    order.name = *item.brand;
  }
  order.nm_id = item.nmId.value_or(0);
  // The first price present wins, even if it is 0; the fallbacks serve only absent fields.
  order.price = item.priceWithDisc.value_or(item.finishedPrice.value_or(item.totalPrice.value_or(0.0)));
  order.is_cancel = item.isCancel.value_or(false);
  return order;
}

// Expects orders already limited to today, as it does not check the day. Cancelled orders are only
// counted: they add nothing to the hours, the SKUs or the value.
HourlyOrders build_hourly_orders(std::span<const analytics::RealtimeOrder> today_orders) {
  HourlyOrders hourly;
  hourly.by_hour = empty_hours();
  for (const analytics::RealtimeOrder& order : today_orders) {
    if (order.is_cancel) {
      hourly.cancelled += 1;
      continue;
    }
    add_to_hour(hourly.by_hour, order);
    SkuDayTotals& sku = hourly.per_sku[order.nm_id];
    sku.orders += 1;
    sku.value_rub += order.price;
    // The first name that is not empty stays, so a nameless first order does not leave the SKU
    // unnamed.
    if (sku.product_name.empty() && !order.name.empty()) sku.product_name = order.name;
    hourly.orders += 1;
    hourly.value_rub += order.price;
  }
  return hourly;
}

// Groups the orders that are not cancelled by day, then averages each hour over the calendar span
// rather than over the days that had orders. If the earliest order day is 5 days back and only 3
// days had orders, the divisor is 5, so the empty days lower the average.
HourlyBaseline build_baseline_by_hour(std::span<const analytics::RealtimeOrder> orders, time::CalendarDay today,
                                      std::uint32_t window_days) {
  const std::string today_text = time::format_day(today);
  const std::string start_text = time::format_day(today - std::chrono::days{window_days});
  // Keyed by the day text; looked up by a view so that an order of a known day allocates nothing.
  std::map<std::string, BaselineDay, std::less<>> by_day;
  for (const analytics::RealtimeOrder& order : orders) {
    if (order.is_cancel || !is_dated_text(order.date_time)) continue;
    const std::string_view day = std::string_view(order.date_time).substr(0, day_length);
    // Days written year first with leading zeros sort as text in date order. The start is included
    // and today is not, so a window of 14 takes the 14 days before today.
    if (day < start_text || day >= today_text) continue;
    auto found = by_day.find(day);
    if (found == by_day.end()) {
      found = by_day.emplace(std::string(day), BaselineDay{std::string(day), empty_hours(), 0, 0}).first;
    }
    BaselineDay& entry = found->second;
    entry.orders += 1;
    entry.value_rub += order.price;
    add_to_hour(entry.hours, order);
  }

  HourlyBaseline baseline;
  baseline.by_hour = empty_hours();
  for (auto& [day, entry] : by_day) baseline.days.push_back(std::move(entry));
  if (baseline.days.empty()) return baseline;

  // The upper bound is at least 1 even for a window of 0, because clamp needs ordered bounds and
  // the span is a divisor below.
  const std::int64_t span = std::clamp<std::int64_t>(span_from_earliest(baseline, today), 1,
                                                     std::max<std::int64_t>(window_days, 1));
  baseline.span_days = static_cast<std::uint32_t>(span);
  const double divisor = static_cast<double>(span);
  for (std::size_t h = 0; h < hours_per_day; ++h) {
    std::uint64_t hour_orders = 0;
    double hour_value = 0;
    for (const BaselineDay& day : baseline.days) {
      hour_orders += day.hours[h].orders;
      hour_value += day.hours[h].value_rub;
    }
    // Orders are rounded for each hour, 10 over 4 days becoming 3, so the hours need not add up to
    // the daily average, which is left unrounded.
    baseline.by_hour[h].orders = rounded_count(static_cast<double>(hour_orders) / divisor);
    baseline.by_hour[h].value_rub = hour_value / divisor;
  }
  baseline.avg_orders_per_day = static_cast<double>(baseline_orders(baseline)) / divisor;
  return baseline;
}

// Takes the last price dated on or before the day. The loop stops at the first later date, so the
// points must be in ascending order. A day before every point gets the earliest price; only a SKU
// without points gets none.
std::optional<double> cost_price_for_sku_at(const analytics::CostPriceHistory& history, std::int64_t nm_id,
                                            std::string_view date) {
  const auto found = history.find(nm_id);
  if (found == history.end() || found->second.empty()) return std::nullopt;
  const std::vector<analytics::CostPricePoint>& points = found->second;
  std::optional<double> cost;
  for (const analytics::CostPricePoint& point : points) {
    if (point.date > date) break;
    cost = point.value;
  }
  return cost.value_or(points.front().value);
}

// Adds up each SKU's expected buyouts and profit, then ranks the SKUs. Three orders worth 3000 at
// a rate of 0.8 give 2400 of buyouts; with a unit profit of 390 they add 390 * 3 * 0.8 = 936 of
// profit.
RealtimeToday predict_buyouts_and_profit(HourlyOrders hourly, const BuyoutRates& rates,
                                         const analytics::CostPriceHistory& costs,
                                         const UnitEconomicsBySku& unit_economics, double tax_rate,
                                         std::int32_t tax_mode, std::string_view today,
                                         std::optional<double> vs_last_week_pct, const time::Now& now,
                                         std::uint64_t cache_age_seconds) {
  RealtimeToday result;
  std::uint64_t low_history = 0;
  std::uint64_t without_cost = 0;
  for (auto& [nm_id, sku] : hourly.per_sku) {
    const auto found_rate = rates.find(nm_id);
    const BuyoutRate rate = found_rate == rates.end() ? default_buyout_rate : found_rate->second;
    // A cabinet average counts as low history just as the default rate does.
    if (rate.source != BuyoutSource::weekday_match) ++low_history;
    result.predicted_buyouts_rub += rate.rate * sku.value_rub;

    if (const auto cost = cost_price_for_sku_at(costs, nm_id, today)) {
      // Unit economics apply to one piece, so the SKU's average price is used; the profit is
      // multiplied back by the orders below.
      const double price = sku.orders == 0 ? 0 : sku.value_rub / static_cast<double>(sku.orders);
      const auto found_unit = unit_economics.find(nm_id);
      const UnitEconomics unit = found_unit == unit_economics.end() ? UnitEconomics{} : found_unit->second;
      result.predicted_profit_rub += unit_profit_after_tax(price, *cost, unit, tax_rate, tax_mode) *
                                     static_cast<double>(sku.orders) * rate.rate;
    } else {
      // Without a cost price the SKU adds no profit, but its buyouts are already counted, so the
      // two sums may cover different SKUs.
      ++without_cost;
    }
    result.by_sku_top.push_back(SkuTop{nm_id, std::move(sku.product_name), sku.orders, sku.value_rub, rate.rate,
                                       std::string(buyout_source_text(rate.source))});
  }

  // Stable over the map's nm_id order, so that equal rows come out alike from run to run.
  std::stable_sort(result.by_sku_top.begin(), result.by_sku_top.end(), [](const SkuTop& a, const SkuTop& b) {
    if (a.orders != b.orders) return a.orders > b.orders;
    return a.value_rub > b.value_rub;
  });
  // Cut only after the loop, so the totals and the warning counts cover the SKUs that drop out of
  // the list as well.
  if (result.by_sku_top.size() > sku_top_limit) result.by_sku_top.resize(sku_top_limit);

  result.fetched_at = time::format_rfc3339_local(now.utc, now.local_offset);
  result.orders_today = hourly.orders;
  result.orders_value_rub = hourly.value_rub;
  result.cancelled_today = hourly.cancelled;
  result.vs_last_week_pct = vs_last_week_pct;
  result.by_hour = std::move(hourly.by_hour);
  result.data_quality.warning = joined_warnings(without_cost, low_history);
  result.data_quality.skus_with_low_history = low_history;
  result.data_quality.cache_age_seconds = cache_age_seconds;
  return result;
}

// Compares the orders before this hour with an average baseline day up to the same hour. 12 orders
// against 80 over a span of 10 days, or 8 a day, give +50. At hour 0 no full hour has passed, so
// there is no value.
std::optional<double> compute_tempo_pct(std::span<const HourBucket> today_hours, const HourlyBaseline& baseline,
                                        unsigned hour) {
  if (hour == 0 || baseline.span_days == 0) return std::nullopt;
  const double done = static_cast<double>(orders_before(today_hours, hour));
  const double typical =
      static_cast<double>(baseline_orders_before(baseline, hour)) / static_cast<double>(baseline.span_days);
  if (typical < min_typical_orders) return std::nullopt;
  return (done - typical) / typical * 100;
}

// Needs the day exactly a week back among the baseline days, so a window under 7 days gives no
// value. 6 orders against 8 by the same hour give -25; a day without orders by then cannot be a
// divisor.
std::optional<double> compute_vs_last_week_pct(std::span<const HourBucket> today_hours,
                                               const HourlyBaseline& baseline, time::CalendarDay today,
                                               unsigned hour) {
  if (hour == 0) return std::nullopt;
  const std::string week_ago = time::format_day(today - std::chrono::days{7});
  const auto day = std::find_if(baseline.days.begin(), baseline.days.end(),
                                [&](const BaselineDay& d) { return d.day == week_ago; });
  if (day == baseline.days.end()) return std::nullopt;
  const double last = static_cast<double>(orders_before(day->hours, hour));
  if (last == 0) return std::nullopt;
  const double done = static_cast<double>(orders_before(today_hours, hour));
  return (done - last) / last * 100;
}

// Scales the orders before this hour by the share of a typical day that is usually in by now. With
// 20 orders and a share of 0.4 the day ends at 50; value and profit grow by the same factor as the
// orders, so the average order is taken to stay as it is.
std::optional<RealtimeForecast> forecast_end_of_day(std::span<const HourBucket> today_hours,
                                                    std::uint64_t orders_today, double value_today,
                                                    double profit_today, const HourlyBaseline& baseline,
                                                    unsigned hour) {
  if (hour == 0 || orders_today == 0 || baseline.span_days == 0) return std::nullopt;
  const std::uint64_t done = orders_before(today_hours, hour);
  // Orders may all lie in the current hour, which makes orders_today positive while there is
  // nothing yet to scale.
  if (done == 0) return std::nullopt;
  const double span = static_cast<double>(baseline.span_days);
  const double typical_day = static_cast<double>(baseline_orders(baseline)) / span;
  if (!(typical_day > 0)) return std::nullopt;
  const double share =
      std::min(static_cast<double>(baseline_orders_before(baseline, hour)) / span / typical_day, 1.0);
  if (share < min_forecast_share) return std::nullopt;

  RealtimeForecast forecast;
  // orders_today includes the current hour, and the maximum keeps the forecast from falling below
  // what has already come in. The factor is therefore at least 1.
  forecast.orders_eod = std::max(rounded_count(static_cast<double>(done) / share), orders_today);
  const double factor = static_cast<double>(forecast.orders_eod) / static_cast<double>(orders_today);
  forecast.value_eod_rub = value_today * factor;
  forecast.profit_eod_rub = profit_today * factor;
  forecast.confidence_pct = confidence_of(baseline, hour);
  const double average = baseline.avg_orders_per_day;
  forecast.vs_typical_pct =
      average > 0.5 ? (static_cast<double>(forecast.orders_eod) - average) / average * 100 : 0.0;
  // Only days with strictly more orders rank ahead, so a tie shares the better place: two busier
  // baseline days give rank 3.
  forecast.day_rank = 1 + static_cast<std::uint32_t>(std::count_if(
                              baseline.days.begin(), baseline.days.end(),
                              [&](const BaselineDay& day) { return day.orders > forecast.orders_eod; }));
  return forecast;
}

}  // namespace quillon::realtime
