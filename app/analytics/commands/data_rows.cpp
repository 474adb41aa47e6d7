#include "app/analytics/commands/data_rows.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/db/database.h"
#include "app/db/storage_errors.h"

namespace quillon::analytics {

std::expected<std::vector<market::NormalizedMetricRow>, std::string> get_metric_rows_page(
    MetricRowsQuery query, std::optional<market::NormalizedMetricRow> after,
    std::optional<market::NormalizedMetricRow> before, bool from_end, std::uint32_t limit, app::AppState& state) {
  if (auto problem = metric_rows_query_problem(query)) return std::unexpected(*problem);
  if (static_cast<int>(after.has_value()) + static_cast<int>(before.has_value()) + static_cast<int>(from_end) > 1) {
    return std::unexpected("Страница начинается в одном месте: после строки, перед строкой или в конце");
  }
  const PageStart start = after ? PageStart::after : before ? PageStart::before : from_end ? PageStart::last : PageStart::first;
  const market::NormalizedMetricRow* boundary = after ? &*after : before ? &*before : nullptr;
  return db::with_error_text(state.db->with_connection([&](sqlite::Connection& connection) {
    return read_metric_rows_page(connection, query, start, boundary, std::min(limit, metric_rows_page_limit));
  }));
}

std::expected<MetricRowCounts, std::string> count_metric_rows(MetricRowsQuery query, app::AppState& state) {
  if (auto problem = metric_rows_query_problem(query)) return std::unexpected(*problem);
  return db::with_error_text(state.db->with_connection(
      [&](sqlite::Connection& connection) { return read_metric_row_counts(connection, query); }));
}

std::expected<MetricColumnValues, std::string> get_metric_column_values(std::string date_from, std::string date_to,
                                                                        std::string column, app::AppState& state) {
  if (!is_metric_row_column(column)) return std::unexpected(fmt::format("Неизвестная колонка: {}", column));
  return db::with_error_text(state.db->with_connection([&](sqlite::Connection& connection) {
    return read_metric_column_values(connection, date_from, date_to, column);
  }));
}

}  // namespace quillon::analytics
