#pragma once
// One product of the sales-funnel answer as analytics rows: 14 figures of the selected period, the
// same 14 of the past period and 14 changes between them, each row labelled with the product and
// its block ("period": "selected", "past", "comparison"). A plain copy: nothing is computed, and
// an answer without the past period or the comparison gives no rows of that block.

#include <vector>

#include "core/time/instant.h"
#include "market/records/analytics_data.h"
#include "market/records/sales_funnel/products.h"

namespace quillon::market {

// The 42 rows (14 or 28 without a block), every one dated `date` (the start of the selected period).
std::vector<AnalyticsData> sales_funnel_to_analytics(const WBSalesFunnelProduct& product, time::UtcInstant date);

}  // namespace quillon::market
