/*
 * Builds the charts' series in two passes: first each metric's daily sums, which also fix the list
 * of dates, then the revenue-weighted means, placed by date in that list. The order matters, as
 * the second pass sizes and indexes its vectors by those dates. An error from either read is
 * returned instead of a partial series.
 */
#include "app/analytics/reads/dashboard/day_series.h"

#include <algorithm>
#include <utility>

#include "app/analytics/reads/dashboard/metric_keys.h"
#include "app/analytics/store/metric_sums/sums_reads.h"
#include "core/json/record.h"

namespace quillon::analytics {
namespace {

// The place of each date, the dates being in order.
std::size_t place_of(const std::vector<std::string>& dates, std::string_view date) {
  // The date must be one of `dates`: for another, lower_bound gives the place of the next later
  // one, or the size.
  return static_cast<std::size_t>(std::ranges::lower_bound(dates, date) - dates.begin());
}

}  // namespace

const json::RecordTable& DaySeries::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"DaySeries", {
      field<&DaySeries::dates>("dates"),
      field<&DaySeries::sums>("sums"),
      field<&DaySeries::means>("means"),
  }};
  return table;
}

std::expected<DaySeries, sqlite::Error> read_day_series(sqlite::Connection& connection, std::string_view date_from,
                                                        std::string_view date_to,
                                                        std::optional<std::int64_t> product) {
  auto days = sum_metric_series(connection, date_from, date_to, product);
  if (!days) return std::unexpected(days.error());
  DaySeries series;
  series.dates = std::move(days->dates);
  const std::size_t count = series.dates.size();
  for (const MetricDaySeries::Metric& metric : days->metrics) {
    auto& values = series.sums[metric.metric];
    values.reserve(count);
    for (const Sums& day : metric.days) values.push_back(day.total);
  }
  // Filled with 0 first, so a day without a pair still has its value.
  for (std::string_view metric : metric_keys::revenue_weighted) series.means[std::string(metric)].assign(count, 0);
  auto pairs = sum_weighted_pairs_by_day(connection, date_from, date_to, product);
  if (!pairs) return std::unexpected(pairs.error());
  for (const DayPairSums& pair : *pairs) {
    const auto found = series.means.find(pair.value_metric);
    // A weight total of 0 would leave nothing to divide by; 300 over 2000 gives a mean of 0.15.
    if (pair.weight_metric != metric_keys::revenue || found == series.means.end() || !(pair.sums.weight_total > 0)) continue;
    found->second[place_of(series.dates, pair.date)] = pair.sums.weighted_total / pair.sums.weight_total;
  }
  return series;
}

}  // namespace quillon::analytics
