#pragma once
// The engine of today's live view: pure functions over values in memory that turn the marketplace's
// order lines of today and the fourteen days before it into today's hourly curve, the typical curve
// of the past days, the pace against both, an end-of-day forecast and the predicted buyouts and
// profit per SKU. Nothing here reads a file, a table, the network or the clock: the command passes
// today, the local hour and the time of the request in.
//
// The day of an order is the first ten characters of its date text, its hour the 12th and 13th,
// both as the marketplace wrote them (no zone conversion). An order without an hour counts
// everywhere except in the hour buckets. Every hour list built here has 24 buckets, hours 0 to 23.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/analytics/reads/realtime_inputs.h"
#include "core/json/fwd.h"
#include "core/time/calendar_day.h"
#include "core/time/clock.h"
#include "market/records/orders_item.h"

namespace quillon::realtime {

// The top-SKU row of the result is the row the realtime readers copy.
using SkuTop = analytics::SkuTodayRow;

inline constexpr std::size_t hours_per_day = 24;
inline constexpr std::size_t sku_top_limit = 10;

struct HourBucket {
  std::uint8_t hour = 0;
  std::uint64_t orders = 0;
  double value_rub = 0;

  bool operator==(const HourBucket&) const = default;
  static const json::RecordTable& json_table();
};

// Today's non-cancelled orders of one SKU.
struct SkuDayTotals {
  std::string product_name;
  std::uint64_t orders = 0;
  double value_rub = 0;

  bool operator==(const SkuDayTotals&) const = default;
};

struct HourlyOrders {
  std::vector<HourBucket> by_hour;
  std::map<std::int64_t, SkuDayTotals> per_sku;
  std::uint64_t orders = 0;     // non-cancelled
  std::uint64_t cancelled = 0;
  double value_rub = 0;         // of the non-cancelled
};

// One past day with at least one non-cancelled order.
struct BaselineDay {
  std::string day;
  std::vector<HourBucket> hours;
  std::uint64_t orders = 0;
  double value_rub = 0;
};

struct HourlyBaseline {
  std::vector<BaselineDay> days;  // ascending by day text
  std::vector<HourBucket> by_hour;  // the averages per hour over span_days
  double avg_orders_per_day = 0;
  // The divisor of the averages: 0 without days, else 1 to the window; days without orders count.
  std::uint32_t span_days = 0;
};

enum class BuyoutSource { weekday_match, kabinet_avg, default_rate };

// "weekday_match", "kabinet_avg", "default".
std::string_view buyout_source_text(BuyoutSource source);

struct BuyoutRate {
  double rate = 0;  // share of ordered units bought out, 0 to 1
  BuyoutSource source = BuyoutSource::default_rate;

  bool operator==(const BuyoutRate&) const = default;
};

// The rate of a SKU that has none: the fixed default.
inline constexpr BuyoutRate default_buyout_rate{0.7, BuyoutSource::default_rate};

// Per-unit costs of one SKU; the initializers are the defaults of a SKU without an entry.
struct UnitEconomics {
  double commission_rate = 0.22;  // share of the order value
  double logistics_per_unit = 60;
  double storage_per_unit = 0;
  double ads_per_unit = 0;

  bool operator==(const UnitEconomics&) const = default;
};

using BuyoutRates = std::unordered_map<std::int64_t, BuyoutRate>;
using UnitEconomicsBySku = std::unordered_map<std::int64_t, UnitEconomics>;

struct DataQuality {
  std::optional<std::string> warning;
  std::uint64_t skus_with_low_history = 0;
  std::uint64_t cache_age_seconds = 0;

  bool operator==(const DataQuality&) const = default;
  static const json::RecordTable& json_table();
};

struct RealtimeForecast {
  std::uint64_t orders_eod = 0;
  double value_eod_rub = 0;
  double profit_eod_rub = 0;
  double confidence_pct = 0;  // the spread in percent, 3 to 60; lower is surer
  double vs_typical_pct = 0;
  std::uint32_t day_rank = 0;

  bool operator==(const RealtimeForecast&) const = default;
  static const json::RecordTable& json_table();
};

struct AdToday {
  double spend_rub = 0;
  double drr_pct = 0;
  std::uint64_t views = 0;
  std::uint64_t clicks = 0;
  double ctr_pct = 0;
  double cpc_rub = 0;
  std::uint64_t campaigns = 0;

  bool operator==(const AdToday&) const = default;
  static const json::RecordTable& json_table();
};

// The answer of `get_realtime_today`; its JSON form is the field table (realtime_json.cpp).
struct RealtimeToday {
  std::string fetched_at;  // local RFC 3339 with its offset
  std::uint64_t orders_today = 0;
  double orders_value_rub = 0;
  std::uint64_t cancelled_today = 0;
  double predicted_buyouts_rub = 0;
  double predicted_profit_rub = 0;
  std::optional<double> vs_last_week_pct;
  std::vector<HourBucket> by_hour;
  std::vector<HourBucket> baseline_by_hour;
  std::vector<HourBucket> yesterday_by_hour;  // empty when yesterday had no order
  std::uint32_t baseline_days = 0;
  std::optional<double> tempo_pct;
  std::optional<RealtimeForecast> forecast;
  std::optional<AdToday> ad_today;
  std::vector<SkuTop> by_sku_top;
  DataQuality data_quality;

  bool operator==(const RealtimeToday&) const = default;
  static const json::RecordTable& json_table();
};

// The hour of a date text: characters 12 and 13 as two digits or "+" and one digit, below 24.
std::optional<std::uint8_t> order_hour(std::string_view date_text);

analytics::RealtimeOrder realtime_order_from_item(const market::WBOrdersItem& item);

// Over today's orders only.
HourlyOrders build_hourly_orders(std::span<const analytics::RealtimeOrder> today_orders);

// The non-cancelled orders of the `window_days` days before `today` (today never enters).
HourlyBaseline build_baseline_by_hour(std::span<const analytics::RealtimeOrder> orders, time::CalendarDay today,
                                      std::uint32_t window_days);

// The last cost dated at most `date` (as text); the first one when all are later; none without costs.
std::optional<double> cost_price_for_sku_at(const analytics::CostPriceHistory& history, std::int64_t nm_id,
                                            std::string_view date);

// Today's totals, the predictions and the top SKUs. The baseline parts, `tempo_pct`, `forecast`
// and `ad_today` are left empty for the command to fill.
RealtimeToday predict_buyouts_and_profit(HourlyOrders hourly, const BuyoutRates& rates,
                                         const analytics::CostPriceHistory& costs,
                                         const UnitEconomicsBySku& unit_economics, double tax_rate,
                                         std::int32_t tax_mode, std::string_view today,
                                         std::optional<double> vs_last_week_pct, const time::Now& now,
                                         std::uint64_t cache_age_seconds);

// Below, `hour` is the local hour in progress (0 to 23); the sums take the hours before it.

// Today's orders against the baseline's typical number; none at hour 0, without baseline days or
// with a typical number below 0.5.
std::optional<double> compute_tempo_pct(std::span<const HourBucket> today_hours, const HourlyBaseline& baseline,
                                        unsigned hour);

// Today's orders against the same hours seven days before; none at hour 0 or when that day had none.
std::optional<double> compute_vs_last_week_pct(std::span<const HourBucket> today_hours,
                                               const HourlyBaseline& baseline, time::CalendarDay today,
                                               unsigned hour);

// Today's orders scaled by the share of a typical day that comes before this hour; none at hour 0,
// without orders before the hour or baseline, or when that share is below 5 %.
std::optional<RealtimeForecast> forecast_end_of_day(std::span<const HourBucket> today_hours,
                                                    std::uint64_t orders_today, double value_today,
                                                    double profit_today, const HourlyBaseline& baseline,
                                                    unsigned hour);

}  // namespace quillon::realtime
