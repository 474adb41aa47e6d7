#pragma once
// The data page's reads of `normalized_metrics` (reads/data_page/metric_rows.h): a page of the
// rows its search, filters and sort let through, by key; their counts; a column's distinct values.
// They only read, each under one hold of the database lock; a query naming an unknown column or
// direction is refused with its text, storage failures are "Ошибка: " and the database's text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/analytics/reads/data_page/metric_rows.h"
#include "app/state/app_state.h"
#include "market/records/normalized_metric_row.h"

namespace quillon::analytics {

// The most rows a page may ask for.
inline constexpr std::uint32_t metric_rows_page_limit = 500;

// The rows after `after`, before `before`, the last ones (`from_end`), or the first ones when none
// is given; at most `limit` of them (and at most metric_rows_page_limit). More than one start is
// refused.
std::expected<std::vector<market::NormalizedMetricRow>, std::string> get_metric_rows_page(
    MetricRowsQuery query, std::optional<market::NormalizedMetricRow> after,
    std::optional<market::NormalizedMetricRow> before, bool from_end, std::uint32_t limit, app::AppState& state);

std::expected<MetricRowCounts, std::string> count_metric_rows(MetricRowsQuery query, app::AppState& state);

std::expected<MetricColumnValues, std::string> get_metric_column_values(std::string date_from, std::string date_to,
                                                                        std::string column, app::AppState& state);

}  // namespace quillon::analytics
