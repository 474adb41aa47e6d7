#pragma once
// The data page's browser over `normalized_metrics`: a period's rows narrowed by the search and the
// column value filters, in the order of the chosen sort, a page at a time by key (the rows after or
// before a row the page already shows, or the first or last rows), never by offset; the counts of
// the period's rows and of those the search and filters let through; a column's distinct values.
//
// What the page's own arithmetic did over the loaded rows holds here:
// - search: the lower-cased search text (full Unicode lower-casing) is contained in the lower-cased
//   product name or metric, or in the product id's decimal text;
// - filters: a row passes when, for every filter, its value's text is one of the filter's texts
//   (a number's text as the interface writes it, number_text.h);
// - sort: by each key in turn, ascending or descending; product_id and value as numbers, date as
//   its text (a fixed-width day, so text order is day order), the other texts by the rank of their
//   value in the key's `order` (the interface's collation of the column's values; a value it does
//   not list goes last, a key without a list compares the texts' bytes); then by date, product and
//   metric, the order in which the table lists its rows.
//
// Runs on a connection whose lock the caller holds.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "market/records/normalized_metric_row.h"

namespace quillon::analytics {

struct MetricRowsFilter {
  std::string column;
  std::vector<std::string> values;

  static const json::RecordTable& json_table();
};

struct MetricRowsSortKey {
  std::string column;
  std::string direction;  // "asc" or "desc"
  std::vector<std::string> order;

  static const json::RecordTable& json_table();
};

struct MetricRowsQuery {
  std::string date_from;
  std::string date_to;
  std::string search;
  std::vector<MetricRowsFilter> filters;
  std::vector<MetricRowsSortKey> sort;

  static const json::RecordTable& json_table();
};

// The columns of the table, as the page names them.
bool is_metric_row_column(std::string_view column);

// What is wrong with `query` (an unknown column, a direction other than "asc" or "desc"), or none.
std::optional<std::string> metric_rows_query_problem(const MetricRowsQuery& query);

// Where a page starts: the first rows, those after or before `boundary` in the order, the last rows.
enum class PageStart { first, after, before, last };

// At most `limit` rows, in the order; `boundary` is needed for `after` and `before`.
std::expected<std::vector<market::NormalizedMetricRow>, sqlite::Error> read_metric_rows_page(
    sqlite::Connection& connection, const MetricRowsQuery& query, PageStart start,
    const market::NormalizedMetricRow* boundary, std::size_t limit);

struct MetricRowCounts {
  std::int64_t loaded = 0;  // the period's rows
  std::int64_t shown = 0;   // of them, those the search and the filters let through

  static const json::RecordTable& json_table();
};

std::expected<MetricRowCounts, sqlite::Error> read_metric_row_counts(sqlite::Connection& connection,
                                                                     const MetricRowsQuery& query);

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
