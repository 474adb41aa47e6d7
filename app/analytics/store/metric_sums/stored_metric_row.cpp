/*
 * Turns a query's row into a StoredMetricRow, column by column in the order date, product, metric,
 * value; the first column that fails to read ends the call with its error.
 */
#include "app/analytics/store/metric_sums/stored_metric_row.h"

#include <utility>

namespace quillon::analytics {

std::expected<StoredMetricRow, sqlite::Error> read_stored_metric_row(const sqlite::Row& row) {
  auto date = row.get<std::string>(0);
  if (!date) return std::unexpected(date.error());
  auto product = row.get<std::int64_t>(1);
  if (!product) return std::unexpected(product.error());
  auto metric = row.get<std::string>(2);
  if (!metric) return std::unexpected(metric.error());
  auto value = row.get<double>(3);
  if (!value) return std::unexpected(value.error());
  return StoredMetricRow{std::move(*date), *product, std::move(*metric), *value};
}

}  // namespace quillon::analytics
