/*
 * Checks a request for browsed rows, counts or column values, and passes it to the matching read
 * only when it holds up. Metric rows have functions of their own with typed rows; the other tables
 * are found by key and use JSON rows, since their shape depends on the table. Both page functions
 * settle the start with `page_start`, point at the boundary row and cap the limit in the same way.
 * Refusals come back as plain text before any read, storage errors through `with_error_text`.
 */
#include "app/analytics/commands/data_rows.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/db/database.h"
#include "app/db/storage_errors.h"

namespace quillon::analytics {

namespace {

// The start of a page: after a row, before a row, at the end, or (none) at the beginning.
std::expected<PageStart, std::string> page_start(bool after, bool before, bool from_end) {
  // The flags are added as numbers: `after` with `before` gives 2 and is refused, none gives 0 and
  // means the first page.
  if (static_cast<int>(after) + static_cast<int>(before) + static_cast<int>(from_end) > 1) {
    return std::unexpected("Страница начинается в одном месте: после строки, перед строкой или в конце");
  }
  // At most one flag is true by now, so the order of the tests decides nothing.
  return after ? PageStart::after : before ? PageStart::before : from_end ? PageStart::last : PageStart::first;
}

// A successful result is never null, which is why the callers dereference it twice without a
// further check.
std::expected<const BrowsedTable*, std::string> table_of(std::string_view key) {
  const BrowsedTable* table = browsed_table(key);
  if (!table) return std::unexpected(fmt::format("Неизвестная таблица: {}", key));
  return table;
}

}  // namespace

std::expected<std::vector<market::NormalizedMetricRow>, std::string> get_metric_rows_page(
    DataRowsQuery query, std::optional<market::NormalizedMetricRow> after,
    std::optional<market::NormalizedMetricRow> before, bool from_end, std::uint32_t limit, app::AppState& state) {
  // The query's columns and directions are checked before the lock is taken, so a refused query
  // costs no read.
  if (auto problem = metric_rows_query_problem(query)) return std::unexpected(*problem);
  auto start = page_start(after.has_value(), before.has_value(), from_end);
  if (!start) return std::unexpected(start.error());
  // Points into this function's own parameters, which live until the read returns. It is null for
  // the first and the last page, matching `start`, which was derived from the same values.
  const market::NormalizedMetricRow* boundary = after ? &*after : before ? &*before : nullptr;
  return db::with_error_text(state.db->with_connection([&](sqlite::Connection& connection) {
    // A larger request is cut without an error: 10000 becomes 500, while 20 stays 20.
    return read_metric_rows_page(connection, query, *start, boundary, std::min(limit, metric_rows_page_limit));
  }));
}

std::expected<MetricRowCounts, std::string> count_metric_rows(DataRowsQuery query, app::AppState& state) {
  if (auto problem = metric_rows_query_problem(query)) return std::unexpected(*problem);
  // The read gets the database and not a connection, so taking the lock is left to it.
  return db::with_error_text(read_metric_row_counts(*state.db, query));
}

std::expected<MetricColumnValues, std::string> get_metric_column_values(std::string date_from, std::string date_to,
                                                                        std::string column, app::AppState& state) {
  // The column name comes from the caller and is refused here unless it is a known column of the
  // metric rows.
  if (!is_metric_row_column(column)) return std::unexpected(fmt::format("Неизвестная колонка: {}", column));
  return db::with_error_text(state.db->with_connection([&](sqlite::Connection& connection) {
    return read_metric_column_values(connection, date_from, date_to, column);
  }));
}


std::expected<json::Written, std::string> get_data_rows_page(std::string table, DataRowsQuery query,
                                                            std::optional<json::Value> after,
                                                            std::optional<json::Value> before, bool from_end,
                                                            std::uint32_t limit, app::AppState& state) {
  auto browsed = table_of(table);
  if (!browsed) return std::unexpected(browsed.error());
  // Possible only once the table is found, since the columns a query may name are those of that
  // table.
  if (auto problem = table_query_problem(**browsed, query)) return std::unexpected(*problem);
  auto start = page_start(after.has_value(), before.has_value(), from_end);
  if (!start) return std::unexpected(start.error());
  const json::Value* boundary = after ? &*after : before ? &*before : nullptr;
  return db::with_error_text(
      read_table_page(*state.db, **browsed, query, *start, boundary, std::min(limit, metric_rows_page_limit)));
}

std::expected<TableRowCounts, std::string> count_data_rows(std::string table, DataRowsQuery query,
                                                           app::AppState& state) {
  auto browsed = table_of(table);
  if (!browsed) return std::unexpected(browsed.error());
  if (auto problem = table_query_problem(**browsed, query)) return std::unexpected(*problem);
  return db::with_error_text(read_table_counts(*state.db, **browsed, query));
}

std::expected<TableColumnValues, std::string> get_data_column_values(std::string table, std::string date_from,
                                                                     std::string date_to, std::string column,
                                                                     app::AppState& state) {
  auto browsed = table_of(table);
  if (!browsed) return std::unexpected(browsed.error());
  const TableField* field = (*browsed)->field(column);
  // A field the table has but does not show is refused with the same text as one that does not
  // exist.
  if (!field || !field->shown) return std::unexpected(fmt::format("Неизвестная колонка: {}", column));
  return db::with_error_text(read_table_column_values(*state.db, **browsed, date_from, date_to, column));
}

}  // namespace quillon::analytics
