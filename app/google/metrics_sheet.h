#pragma once
// The "NormalizedMetrics" tab: one sheet row per metric row, in the given order, under the tab's
// header, written for the period through the Sheets writer.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "market/google/sheets_client.h"
#include "market/records/normalized_metric_row.h"

namespace quillon::app {

inline constexpr std::string_view metrics_sheet_name = "NormalizedMetrics";

std::vector<market::SheetRow> metrics_to_sheet_rows(const std::vector<market::NormalizedMetricRow>& rows);

// The writer's error text on failure.
std::expected<void, std::string> write_metrics_sheet(const market::SheetsClient& client, std::string_view spreadsheet_id,
                                                     const std::vector<market::NormalizedMetricRow>& rows,
                                                     std::string_view date_from, std::string_view date_to);

}  // namespace quillon::app
