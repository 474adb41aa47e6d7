#pragma once
// The stock report's products as rows of the normalised metric table for the run's day: orders in
// pieces and roubles and the turnover in days, and, where a plan of units exists, the plan and the
// deviation of the orders from it. A product without its id gives none.

#include <vector>

#include "market/records/normalized_metric_row.h"
#include "market/wb/sync/wb_sync_data.h"

namespace quillon::market {

std::vector<NormalizedMetricRow> stock_products_to_normalized_metrics(const WbSyncData& data);

}  // namespace quillon::market
