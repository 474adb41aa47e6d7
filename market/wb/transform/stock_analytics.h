#pragma once
// The stock answers as analytics rows: per product, and per product size and office. Every row of
// one call carries the same moment (the conversion's, in UTC) and its own copy of its labels, among
// them "period" = stock_report_period: the stock report's order and buyout counts describe the same
// products and days as the sales funnel's, and under the funnel's own period they would be counted
// with the funnel's or stored over them.

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "market/records/analytics_data.h"
#include "market/records/stocks/stocks_products.h"
#include "market/records/stocks/stocks_sizes.h"

namespace quillon::market {

inline constexpr std::string_view stock_report_period = "stocks";

// StocksMp, OrderCount and BuyoutCount per product, labelled "nm_id", "name", "brand", "status" and
// "period"; none for a product without its id.
std::vector<AnalyticsData> stock_products_to_analytics(const std::vector<StockProductData>& products);

// Per product (ascending nm_id), its own counts: StocksMp, OrderCount and BuyoutCount summed over its
// sizes, or, for an answer without sizes, StocksMp and OrderCount summed over its offices. The
// analytics table holds one row per product, day, period and metric, so a row per size or office
// would keep only the last one's counts; each size's and office's counts are kept in
// `stocks_sizes_offices` (flatten_sizes_offices). Names come from `products`.
std::vector<AnalyticsData> sizes_offices_to_analytics(const std::map<std::int64_t, StocksSizesData>& sizes,
                                                      const std::vector<StockProductData>& products);

}  // namespace quillon::market
