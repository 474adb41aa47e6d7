/*
 * Turns metric rows into sheet rows and hands them, with the header and tab name that belong to
 * them, to the Sheets writer for one period.
 */
#include "app/google/metrics_sheet.h"

#include "app/analytics/rows/sheet_rows.h"
#include "market/google/sheets_writer.h"

namespace quillon::app {

// Nothing is filtered or sorted, so the result has as many rows as the input; an empty input gives
// an empty list, which `write_metrics_sheet` still passes on.
std::vector<market::SheetRow> metrics_to_sheet_rows(const std::vector<market::NormalizedMetricRow>& rows) {
  std::vector<market::SheetRow> sheet_rows;
  sheet_rows.reserve(rows.size());
  for (const auto& row : rows) sheet_rows.push_back(analytics::sheet_row(row));
  return sheet_rows;
}

std::expected<void, std::string> write_metrics_sheet(const market::SheetsClient& client, std::string_view spreadsheet_id,
                                                     const std::vector<market::NormalizedMetricRow>& rows,
                                                     std::string_view date_from, std::string_view date_to) {
  return market::rewrite_sheet_period(client, spreadsheet_id, metrics_sheet_name,
                                      analytics::sheet_header<market::NormalizedMetricRow>(),
                                      metrics_to_sheet_rows(rows), date_from, date_to);
}

}  // namespace quillon::app
