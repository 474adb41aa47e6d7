#pragma once
// The metric table's period listing through the bare SQLite API (prepare, bind, step, column reads)
// into the store's own row struct: the baseline of the benchmarks that read those rows.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "market/records/normalized_metric_row.h"

namespace quillon::bench {

// The rows dated `from` to `to`, of `product` when given, in the store's order.
std::vector<market::NormalizedMetricRow> bare_metric_rows(sqlite3* bare, const std::string& from, const std::string& to,
                                                          std::optional<std::int64_t> product);

}  // namespace quillon::bench
