/*
 * Builds the per-product figures of the ABC/XYZ analysis from sums already grouped by product and
 * metric. read_abc_products fetches the sums, counts the days that all variations share, fixes the
 * product order, then fills the lists in that order and adds the names last. Place i of every list
 * belongs to the same product, so each list must get exactly one entry per product. The first
 * failing read ends the whole answer with its error.
 */
#include "app/analytics/reads/dashboard/abc_products.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

#include "app/analytics/reads/dashboard/metric_keys.h"
#include "app/analytics/reads/dashboard/product_names.h"
#include "app/analytics/reads/dashboard/product_sums.h"
#include "app/analytics/store/metric_sums/squared_metrics.h"
#include "app/analytics/store/metric_sums/sums_reads.h"
#include "core/json/record.h"

namespace quillon::analytics {
namespace {

namespace keys = metric_keys;

// The month cells keep the sums of squares of the metrics whose variation is read here only.
static_assert(std::ranges::find(squared_metrics, keys::order_count) != squared_metrics.end() &&
              std::ranges::find(squared_metrics, keys::revenue) != squared_metrics.end());

// The population coefficient of variation of a product's daily values over `days` days, from their
// sum and the sum of their squares.
double variation(const Sums* sums, std::int64_t days) {
  // Dividing by the period's days rather than the product's rows makes a day without a row count
  // as 0. Daily values 2 and 4 have a total of 6 and squares of 20: over two days the mean is 3,
  // the variance 1 and the result about 33.3; over three days it is about 81.6.
  const double mean = sums ? sums->total / static_cast<double>(days) : 0;
  if (days < 2 || mean == 0) return 100;
  // Rounding can leave a tiny negative difference for nearly constant values, and its square root
  // would be NaN.
  const double variance = std::max(0.0, sums->square_total / static_cast<double>(days) - mean * mean);
  return std::sqrt(variance) / mean * 100;
}

// Null tells a metric without sums apart from one whose total is 0; profitability_of chooses its
// formula by that.
const Sums* sums_of(const MetricSumsByName& sums, std::string_view metric) {
  const auto found = sums.find(metric);
  return found == sums.end() ? nullptr : &found->second;
}

// The mean is taken over the margin's own rows, not the period's days, and is not weighted by
// revenue: margins of 10 and 20 give 15. Without margin rows, a profit of 50 on a revenue of 200
// gives 25.
double profitability_of(const MetricSumsByName& sums) {
  if (const Sums* daily = sums_of(sums, keys::net_margin)) return daily->total / static_cast<double>(daily->rows);
  const double revenue = total_of(sums, keys::revenue);
  return revenue == 0 ? 0 : total_of(sums, keys::net_profit) / revenue * 100;
}

}  // namespace

const json::RecordTable& AbcProducts::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"AbcProducts", {
      field<&AbcProducts::nm_id>("nm_id"),
      field<&AbcProducts::name>("name"),
      field<&AbcProducts::profit>("profit"),
      field<&AbcProducts::revenue>("revenue"),
      field<&AbcProducts::orders>("orders"),
      field<&AbcProducts::profitability>("profitability"),
      field<&AbcProducts::cv_orders>("cv_orders"),
      field<&AbcProducts::cv_revenue>("cv_revenue"),
  }};
  return table;
}

// The days' rows less the account's.
std::expected<std::int64_t, sqlite::Error> days_with_products(sqlite::Connection& connection,
                                                              std::string_view date_from, std::string_view date_to) {
  // No product filter is given, so the account's rows are in these counts and have to be taken off
  // below.
  auto series = sum_metric_series(connection, date_from, date_to, std::nullopt);
  if (!series) return std::unexpected(series.error());
  std::map<std::string, std::int64_t> rows;
  for (const MetricDaySeries::Metric& metric : series->metrics) {
    for (std::size_t day = 0; day < series->dates.size(); ++day) rows[series->dates[day]] += metric.days[day].rows;
  }
  auto account = connection.visit_rows(
      "SELECT date, count(*) FROM normalized_metrics WHERE product_id = 0 AND date >= ?1 AND date <= ?2 GROUP BY date",
      {date_from, date_to},
      [](const sqlite::Row& row) -> std::expected<std::pair<std::string, std::int64_t>, sqlite::Error> {
        auto date = row.get<std::string>(0);
        if (!date) return std::unexpected(date.error());
        auto count = row.get<std::int64_t>(1);
        if (!count) return std::unexpected(count.error());
        return std::pair{std::move(*date), *count};
      },
      [&](const std::pair<std::string, std::int64_t>& day) { rows[day.first] -= day.second; });
  if (!account) return std::unexpected(account.error());
  // A day with 62 rows, 2 of them the account's, keeps 60 and counts; a day with only the
  // account's rows comes down to 0 and does not.
  return std::ranges::count_if(rows, [](const auto& day) { return day.second > 0; });
}

std::expected<AbcProducts, sqlite::Error> read_abc_products(sqlite::Connection& connection,
                                                            std::string_view date_from, std::string_view date_to) {
  constexpr std::array<std::string_view, 4> measures = {keys::net_profit, keys::revenue, keys::order_count,
                                                       keys::net_margin};
  auto products = sum_products(connection, date_from, date_to, std::nullopt, measures);
  if (!products) return std::unexpected(products.error());
  // Product 0 is the account. It has to go before the order is built from the keys, or it would
  // get a place in every list.
  products->erase(0);
  auto days = days_with_products(connection, date_from, date_to);
  if (!days) return std::unexpected(days.error());
  std::vector<std::int64_t> order;
  for (const auto& [product, sums] : *products) order.push_back(product);
  auto first = first_product_days(connection, date_from, date_to, order);
  if (!first) return std::unexpected(first.error());
  // The id settles ties between products that start on the same day, so the order is the same on
  // every call.
  std::ranges::sort(order, [&](std::int64_t a, std::int64_t b) {
    return std::tie((*first)[a], a) < std::tie((*first)[b], b);
  });
  AbcProducts answer;
  for (std::int64_t product : order) {
    const MetricSumsByName& sums = (*products)[product];
    answer.nm_id.push_back(product);
    answer.profit.push_back(total_of(sums, keys::net_profit));
    answer.revenue.push_back(total_of(sums, keys::revenue));
    answer.orders.push_back(total_of(sums, keys::order_count));
    answer.profitability.push_back(profitability_of(sums));
    answer.cv_orders.push_back(variation(sums_of(sums, keys::order_count), *days));
    answer.cv_revenue.push_back(variation(sums_of(sums, keys::revenue), *days));
  }
  // Names are looked up once for all the products, then appended in the order of nm_id to line up
  // with the other lists. Each id occurs once there, so its name can be moved out.
  auto names = longest_product_names(connection, date_from, date_to, answer.nm_id);
  if (!names) return std::unexpected(names.error());
  for (std::int64_t product : answer.nm_id) answer.name.push_back(std::move((*names)[product]));
  return answer;
}

}  // namespace quillon::analytics
