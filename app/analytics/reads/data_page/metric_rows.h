#pragma once
// The data page's browser over `normalized_metrics`: a period's rows narrowed by the search and the
// column value filters, in the order of the chosen sort, a page at a time by key (the rows after or
// before a row the page already shows, or the first or last rows), never by offset; the counts of
// the period's rows and of those the search and filters let through; a column's distinct values.
//
// What the page's own arithmetic did over the loaded rows holds here (rows_query.h): the search
// looks into the product name and the metric, and the product id's decimal text; product_id and
// value sort as numbers, date as its text (a fixed-width day, so text order is day order); the
// table lists its rows by date, product and metric.
//
// Runs on a connection whose lock the caller holds, but for the counts.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/analytics/reads/data_page/rows_query.h"
#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "market/records/normalized_metric_row.h"

namespace quillon::analytics {

// The columns of the table, as the page names them.
bool is_metric_row_column(std::string_view column);

// What is wrong with `query` (an unknown column, a direction other than "asc" or "desc"), or none.
std::optional<std::string> metric_rows_query_problem(const DataRowsQuery& query);

// At most `limit` rows, in the order; `boundary` is needed for `after` and `before`.
std::expected<std::vector<market::NormalizedMetricRow>, sqlite::Error> read_metric_rows_page(
    sqlite::Connection& connection, const DataRowsQuery& query, PageStart start,
    const market::NormalizedMetricRow* boundary, std::size_t limit);

struct MetricRowCounts {
  std::int64_t loaded = 0;  // the period's rows
  std::int64_t shown = 0;   // of them, those the search and the filters let through

  static const json::RecordTable& json_table();
};

// Takes the lock itself, a month at a time.
std::expected<MetricRowCounts, sqlite::Error> read_metric_row_counts(db::Database& database,
                                                                     const DataRowsQuery& query);

struct MetricColumnValues {
  // The texts of the column's distinct values in the period, in byte order.
  std::vector<std::string> values;
  // False when there were more than the cap; `values` then holds the first of them.
  bool complete = true;

  static const json::RecordTable& json_table();
};

inline constexpr std::size_t metric_column_values_cap = 10000;

std::expected<MetricColumnValues, sqlite::Error> read_metric_column_values(sqlite::Connection& connection,
                                                                           std::string_view date_from,
                                                                           std::string_view date_to,
                                                                           std::string_view column);

}  // namespace quillon::analytics
