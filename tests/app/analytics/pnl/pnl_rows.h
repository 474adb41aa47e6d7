#pragma once
// The "fin_report" rows of a vault's normalized metrics, for tests that compare a recompute's rows
// with a rebuild's, and the small month of sales those tests recompute.

#include <cstdint>
#include <expected>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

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

// Sales of products 1 and 2 on the 10th and 14th of May 2024, of product 1 on the 12th, each product
// with a cost of 100 since the 1st, as the statements that plant them.
inline std::vector<std::string> may_sales_with_costs() {
  std::vector<std::string> statements;
  for (const auto& [day, nm_id] : {std::pair{"2024-05-10", 1}, {"2024-05-10", 2}, {"2024-05-12", 1},
                                   {"2024-05-14", 1}, {"2024-05-14", 2}}) {
    statements.push_back(fmt::format(
        "INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, doc_type_name, quantity, "
        "retail_price_withdisc_rub, retail_amount, ppvz_for_pay, report_type) VALUES ("
        "(SELECT COALESCE(MAX(rrd_id), 0) + 1 FROM financial_reports), '{}T10:00:00', {}, 'Продажа', 1, "
        "500, 500, 400, 1)",
        day, nm_id));
  }
  statements.push_back(
      "INSERT INTO product_attributes (nm_id, attribute_key, value, date) VALUES "
      "(1, 'cost_price', 100, '2024-05-01'), (2, 'cost_price', 100, '2024-05-01')");
  return statements;
}

}  // namespace quillon::analytics::test
