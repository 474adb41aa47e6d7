#pragma once
// A row of `normalized_metrics` as the kept sums read it back. A query's first four columns are its
// date, product, metric and value.

#include <cstdint>
#include <expected>
#include <string>

#include "core/sqlite/error.h"
#include "core/sqlite/row.h"

namespace quillon::analytics {

struct StoredMetricRow {
  std::string date;
  std::int64_t product = 0;
  std::string metric;
  double value = 0;
};

std::expected<StoredMetricRow, sqlite::Error> read_stored_metric_row(const sqlite::Row& row);

}  // namespace quillon::analytics
