#pragma once
// The "fin_report" rows of a vault's normalized metrics, for tests that compare a recompute's rows
// with a rebuild's.

#include <cstdint>
#include <expected>
#include <string>
#include <tuple>
#include <vector>

#include "app/db/database.h"
#include "core/sqlite/connection.h"
#include "tests/app/analytics/analytics_store_support.h"

namespace quillon::analytics::test {

// (day, product, metric, value) of a "fin_report" row, the value exactly as stored.
using PnlRow = std::tuple<std::string, std::int64_t, std::string, double>;

// In order of day, product and metric.
inline std::vector<PnlRow> pnl_rows(db::Database& database) {
  return ok(database.with_connection([](sqlite::Connection& connection) {
    return connection.query_rows(
        "SELECT date, product_id, metric, value FROM normalized_metrics WHERE source = 'fin_report' "
        "ORDER BY date, product_id, metric",
        {}, [](const sqlite::Row& row) -> std::expected<PnlRow, sqlite::Error> {
          return PnlRow{*row.get<std::string>(0), *row.get<std::int64_t>(1), *row.get<std::string>(2),
                        *row.get<double>(3)};
        });
  }));
}

}  // namespace quillon::analytics::test
