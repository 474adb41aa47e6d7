#pragma once
// One day of the date-range synchronisation: that day's sales funnel and all of its stock-product
// pages, fetched at the same time on two threads. Both go to the analytics host and share its rate
// limit. Neither failure stops the other; the outcomes come back as the two produced them.

#include <expected>
#include <utility>

#include "core/json/record_list.h"
#include "market/errors/marketplace_error.h"
#include "market/records/stocks/stocks_products.h"
#include "market/wb/marketplace_operation.h"
#include "market/wb/sales_funnel/sales_funnel_fetch.h"

namespace quillon::market {

using DayAnalyticsAndStocks = std::pair<std::expected<AnalyticsResult, MarketplaceError>,
                                        std::expected<json::RecordList<StockProductData>, MarketplaceError>>;

// Runs both unstarted operations and returns when both have finished.
DayAnalyticsAndStocks join_day_analytics_and_stocks(MarketplaceOperation<AnalyticsResult> sales_funnel,
                                                    MarketplaceOperation<json::RecordList<StockProductData>> stocks);

}  // namespace quillon::market
