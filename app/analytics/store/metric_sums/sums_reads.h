#pragma once
// The sums of `normalized_metrics` over a period. Where a period of many products would cost too
// much by its rows, they are read from the kept sums. Otherwise they are read from the rows: for one
// product, for the edges of a period that cut a month, and in a vault whose sums are not kept yet.
//
// Each answer equals, to rounding, the GROUP BY of the rows it names. Those are the rows of the
// period date_from to date_to (both included, compared as text), of every product and the account
// (product 0) unless one product is asked for. The cells' texts are the rows' own. Each function
// names its order.
//
// Every function runs on a connection whose lock the caller holds; a storage error fails the read.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/analytics/store/metric_sums/cell_sums.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

struct MetricSums {
  std::string metric;
  Sums sums;
};

// Per product and metric: SUM(value) and COUNT(*), the metric an index of the answer's names.
struct ProductMetricCell {
  std::int64_t product_id = 0;
  double total = 0;
  std::uint32_t metric = 0;
  std::uint32_t rows = 0;

  bool operator==(const ProductMetricCell&) const = default;
};

// A period's per-product sums, small enough for every product of a year: each metric named once,
// in order.
struct ProductMetricSums {
  std::vector<std::string> metrics;
  std::vector<ProductMetricCell> cells;
};

struct PairSums {
  std::string weight_metric;
  std::string value_metric;
  WeightedSums sums;
};

struct DayPairSums {
  std::string date;
  std::string weight_metric;
  std::string value_metric;
  WeightedSums sums;
};

// GROUP BY metric, ordered by metric.
std::expected<std::vector<MetricSums>, sqlite::Error> sum_metrics(sqlite::Connection& connection,
                                                                  std::string_view date_from, std::string_view date_to,
                                                                  std::optional<std::int64_t> product);

// GROUP BY date, metric in a compact form, for a year of many metrics: the days of the period that hold a
// row, in order, and per metric (in order) the sums of each of those days, a day without a row of
// the metric holding no rows.
struct MetricDaySeries {
  struct Metric {
    std::string metric;
    std::vector<Sums> days;  // one per date
  };
  std::vector<std::string> dates;
  std::vector<Metric> metrics;
};
std::expected<MetricDaySeries, sqlite::Error> sum_metric_series(sqlite::Connection& connection,
                                                                std::string_view date_from, std::string_view date_to,
                                                                std::optional<std::int64_t> product);

// GROUP BY product_id, metric over every product and the account (SUM(value), COUNT(*)), the cells
// ordered by product, then metric.
std::expected<ProductMetricSums, sqlite::Error> sum_metrics_by_product(sqlite::Connection& connection,
                                                                       std::string_view date_from,
                                                                       std::string_view date_to);

// COUNT(*) of the rows of `products` (ids in order): from the month cells and, for the days of the
// months the period cuts, the (product_id, date) index alone.
std::expected<std::int64_t, sqlite::Error> count_product_rows(sqlite::Connection& connection,
                                                              std::string_view date_from, std::string_view date_to,
                                                              const std::vector<std::int64_t>& products);

// Per pair of weighted_pairs that has a product-day, in the pairs' order.
std::expected<std::vector<PairSums>, sqlite::Error> sum_weighted_pairs(sqlite::Connection& connection,
                                                                       std::string_view date_from,
                                                                       std::string_view date_to,
                                                                       std::optional<std::int64_t> product);

// Per date and pair, ordered by date, then the pairs' order.
std::expected<std::vector<DayPairSums>, sqlite::Error> sum_weighted_pairs_by_day(sqlite::Connection& connection,
                                                                                 std::string_view date_from,
                                                                                 std::string_view date_to,
                                                                                 std::optional<std::int64_t> product);

}  // namespace quillon::analytics
