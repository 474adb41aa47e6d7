#pragma once
// The data page's browser over the stored tables other than the metric rows (browsed_tables.h): a
// period's rows narrowed by the search and the column value filters (rows_query.h), in the order of
// the chosen sort, a page at a time by key (after or before a row the page shows, or the first or
// last rows), never by offset; the counts of the period's rows and of those the search and filters
// let through; a column's distinct values.
//
// A read walks the period a month at a time (period_steps.h), each month one statement under one
// hold of the database lock, so that another page's read waits for a month at most. A page sorted
// first by the column the months are cut on stops at the month that fills it; any other sort reads
// the first rows of every month after the boundary and keeps the first of them all. Storage
// failures are the database's error.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/analytics/reads/data_page/browsed_tables.h"
#include "app/analytics/reads/data_page/rows_query.h"
#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/json/value.h"
#include "core/json/writer.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

// What is wrong with `query` for `table` (a column it does not show, a direction other than "asc"
// or "desc"), or none.
std::optional<std::string> table_query_problem(const BrowsedTable& table, const DataRowsQuery& query);

// At most `limit` rows in the order, as the JSON list the table's command answers; `boundary` (a
// row as the page received it) is needed for `after` and `before`.
std::expected<json::Written, sqlite::Error> read_table_page(db::Database& database, const BrowsedTable& table,
                                                           const DataRowsQuery& query, PageStart start,
                                                           const json::Value* boundary, std::size_t limit);

struct TableRowCounts {
  std::int64_t loaded = 0;  // the period's rows
  std::int64_t shown = 0;   // of them, those the search and the filters let through

  static const json::RecordTable& json_table();
};

std::expected<TableRowCounts, sqlite::Error> read_table_counts(db::Database& database, const BrowsedTable& table,
                                                               const DataRowsQuery& query);

struct TableColumnValues {
  // The texts of the column's distinct values in the period (as the page writes them), in byte
  // order.
  std::vector<std::string> values;
  // False when there were more than the cap; `values` then holds the first of them.
  bool complete = true;

  static const json::RecordTable& json_table();
};

inline constexpr std::size_t table_column_values_cap = 10000;

std::expected<TableColumnValues, sqlite::Error> read_table_column_values(db::Database& database,
                                                                        const BrowsedTable& table,
                                                                        std::string_view date_from,
                                                                        std::string_view date_to,
                                                                        std::string_view column);

}  // namespace quillon::analytics
