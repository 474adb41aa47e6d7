#pragma once
// The stock answers as analytics rows: per product, and per product size and office. Every row of
// one call carries the same moment (the conversion's, in UTC) and its own copy of its labels.

#include <cstdint>
#include <map>
#include <vector>

#include "market/records/analytics_data.h"
#include "market/records/stocks/stocks_products.h"
#include "market/records/stocks/stocks_sizes.h"

namespace quillon::market {

// StocksMp, OrderCount and BuyoutCount per product, labelled "nm_id", "name", "brand" and "status";
// none for a product without its id.
std::vector<AnalyticsData> stock_products_to_analytics(const std::vector<StockProductData>& products);

// Per product (ascending nm_id): each size's three rows followed by those of its offices, then two
// rows (StocksMp, OrderCount) for each office of the product as a whole. Names come from `products`.
std::vector<AnalyticsData> sizes_offices_to_analytics(const std::map<std::int64_t, StocksSizesData>& sizes,
                                                      const std::vector<StockProductData>& products);

}  // namespace quillon::market
