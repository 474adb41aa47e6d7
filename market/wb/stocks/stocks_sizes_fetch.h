#pragma once
// The stocks report of one product by size and office (POST <analytics host>/api/v2/stocks-report/
// products/sizes). It prints nothing: the callers decide what a failed product means.

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "core/json/each_element.h"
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

// What one product's answer left out for not reading: its sizes, and the offices of the product as
// a whole and of the sizes that did read.
struct SizesLeftOut {
  std::vector<json::LeftOutElement> sizes;
  std::vector<json::LeftOutElement> offices;
};
SizesLeftOut sizes_left_out(const StocksSizesData& data);

}  // namespace quillon::market
