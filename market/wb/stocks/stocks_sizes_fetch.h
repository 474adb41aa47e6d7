#pragma once
// The stocks report of one product by size and office (POST <analytics host>/api/v2/stocks-report/
// products/sizes). It prints nothing: the callers decide what a failed product means.

#include <cstdint>
#include <expected>
#include <string_view>

#include "market/errors/marketplace_error.h"
#include "market/records/stocks/stocks_sizes.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

// The period texts go into the body as given. Only status 200 is decoded: another 2xx status is
// ApiContract "Ошибка HTTP " + body; a 200 body that does not read is HttpClientBuildError.
std::expected<StocksSizesResponse, MarketplaceError> fetch_stocks_sizes(const WildberriesAdapter& adapter,
                                                                       std::string_view token, std::int64_t nm_id,
                                                                       std::string_view start, std::string_view end,
                                                                       std::string_view stock_type,
                                                                       bool include_office);

}  // namespace quillon::market
