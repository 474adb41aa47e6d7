#pragma once
// The data page's reads of `normalized_metrics` (reads/data_page/metric_rows.h) and of the other
// tables it browses: a page of the rows its search, filters and sort let through, by key; their
// counts; a column's distinct values. They only read, the metric rows under one hold of the
// database lock; a query naming an unknown column or direction is refused with its text, storage
// failures are "Ошибка: " and the database's text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/analytics/reads/data_page/metric_rows.h"
#include "app/analytics/reads/data_page/table_pages.h"
#include "core/json/value.h"
#include "core/json/writer.h"
#include "app/state/app_state.h"
#include "market/records/normalized_metric_row.h"

namespace quillon::analytics {

// The most rows a page may ask for.
inline constexpr std::uint32_t metric_rows_page_limit = 500;

// The rows after `after`, before `before`, the last ones (`from_end`), or the first ones when none
// is given; at most `limit` of them (and at most metric_rows_page_limit). More than one start is
// refused.
std::expected<std::vector<market::NormalizedMetricRow>, std::string> get_metric_rows_page(
    DataRowsQuery query, std::optional<market::NormalizedMetricRow> after,
    std::optional<market::NormalizedMetricRow> before, bool from_end, std::uint32_t limit, app::AppState& state);

std::expected<MetricRowCounts, std::string> count_metric_rows(DataRowsQuery query, app::AppState& state);

std::expected<MetricColumnValues, std::string> get_metric_column_values(std::string date_from, std::string date_to,
                                                                        std::string column, app::AppState& state);

// The same of the other tables the page browses (reads/data_page/table_pages.h), by the table's
// key; a page's rows are the JSON the table's own command answers for them. An unknown table is
// refused with its text. They take and release the lock for each month of the period.
std::expected<json::Written, std::string> get_data_rows_page(std::string table, DataRowsQuery query,
                                                            std::optional<json::Value> after,
                                                            std::optional<json::Value> before, bool from_end,
                                                            std::uint32_t limit, app::AppState& state);

std::expected<TableRowCounts, std::string> count_data_rows(std::string table, DataRowsQuery query,
                                                           app::AppState& state);

std::expected<TableColumnValues, std::string> get_data_column_values(std::string table, std::string date_from,
                                                                     std::string date_to, std::string column,
                                                                     app::AppState& state);

}  // namespace quillon::analytics
