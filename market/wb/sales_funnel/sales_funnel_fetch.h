#pragma once
// The sales funnel per product (POST <analytics host>/api/analytics/v3/sales-funnel/products) for a
// period, as analytics rows. Pages of `limit` products (1000 unless the filters say otherwise) are
// asked for until one comes back short; a failing page fails the whole download. Its console output
// is the marketplace client's most talkative: banners and boxes on standard output, failures on
// standard error.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/each_element.h"
#include "market/errors/marketplace_error.h"
#include "market/records/analytics_data.h"
#include "market/wb/marketplace_operation.h"
#include "market/wb/sales_funnel/funnel_request.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

struct AnalyticsResult {
  std::vector<AnalyticsData> data;  // 42 rows a product, in answer order
  std::vector<json::LeftOutElement> left_out;  // the products that did not read
};

std::expected<AnalyticsResult, MarketplaceError> get_sales_funnel_products(const WildberriesAdapter& adapter,
                                                                          std::string_view token,
                                                                          const AnalyticsParams& params);

// get_sales_funnel_products, unstarted: nothing is sent until it runs.
MarketplaceOperation<AnalyticsResult> get_sales_funnel_products_entry(const WildberriesAdapter& adapter,
                                                                      std::string token, AnalyticsParams params);

}  // namespace quillon::market
