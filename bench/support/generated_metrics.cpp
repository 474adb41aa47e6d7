/*
 * Builds the SQL that fills normalized_metrics by crossing a day counter, a product counter and
 * the key list, one row for each combination.
 */
#include "bench/support/generated_metrics.h"

#include <fmt/format.h>

namespace quillon::bench {

std::string metric_key_rows(std::span<const std::string_view> keys) {
  std::string rows;
  for (std::string_view key : keys) {
    rows += fmt::format("{}SELECT '{}' AS metric", rows.empty() ? "" : " UNION ALL ", key);
  }
  return rows;
}

std::string metric_table_fill(const MetricShape& shape) {
  // The day counter starts at 0 and ends at days - 1, so 365 days run from 0 to 364; the product
  // counter runs from 1 to skus.
  return fmt::format(
      "WITH RECURSIVE d(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM d WHERE i < {}), "
      "s(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM s WHERE id < {}), k AS ({}) "
      "INSERT INTO normalized_metrics (date, product_id, product_name, metric, value, unit, source) "
      "SELECT date('{}', '+' || d.i || ' days'), s.id, 'Товар ' || s.id, k.metric, "
      "(d.i * 31 + s.id) % 1000 + 0.5, 'руб', 'api' FROM d, s, k;",
      shape.days - 1, shape.skus, metric_key_rows(metric_keys), shape.first_day);
}

}  // namespace quillon::bench
