#pragma once
// The rows of the five tables that the spreadsheet export writes, as lists of cells, and their
// header rows. A cell is a JSON value: text, integer, or a real number (null when not finite).
// Each table's columns are named by its record's field keys, so the cells follow the record's
// own field table.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/analytics/store/analytics_values.h"
#include "app/analytics/store/campaign_stats.h"
#include "app/analytics/store/stock_tables.h"
#include "app/analytics/store/stocks_products.h"
#include "core/json/value.h"
#include "market/records/normalized_metric_row.h"

namespace quillon::analytics {

using SheetCell = json::Value;
using SheetRow = std::vector<SheetCell>;

struct SheetColumn {
  std::string_view header;
  std::string_view field;  // the key of the record's field
};

// The columns of the tab that exports `Row`: normalized_metrics (NormalizedMetricRow), analytics
// (AnalyticsRow), stocks_products (StockPlanRow), campaign_stats (CampaignStatRow),
// stocks_sizes_offices (StockSizeOfficeRow).
template <class Row>
std::span<const SheetColumn> sheet_columns();

template <class Row>
SheetRow sheet_header() {
  SheetRow header;
  for (const SheetColumn& column : sheet_columns<Row>()) header.emplace_back(std::string(column.header));
  return header;
}

SheetRow sheet_row(const market::NormalizedMetricRow& row);
SheetRow sheet_row(const AnalyticsRow& row);
SheetRow sheet_row(const StockPlanRow& row);
SheetRow sheet_row(const CampaignStatRow& row);
SheetRow sheet_row(const StockSizeOfficeRow& row);

}  // namespace quillon::analytics
