#pragma once
// The seller's advertising campaigns by type and status (GET <advert host>/adv/v1/promotion/count).

#include <expected>
#include <string_view>

#include "market/errors/marketplace_error.h"
#include "market/records/advertising/advert_counts.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

// Only status 200 is decoded: another 2xx status is ApiContract "Ошибка HTTP " + body; a 200 body
// that does not read is HttpClientBuildError.
std::expected<AdvertsCountResponse, MarketplaceError> fetch_advert_counts(const WildberriesAdapter& adapter,
                                                                         std::string_view token);

}  // namespace quillon::market
