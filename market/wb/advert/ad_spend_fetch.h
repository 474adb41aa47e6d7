#pragma once
// The advertising spend records of a period (GET <advert host>/adv/v1/upd).

#include <expected>
#include <string_view>

#include "core/json/record_list.h"
#include "market/errors/marketplace_error.h"
#include "market/records/advertising/ad_spend_item.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

// The records in answer order, a record that does not read left out and noted; an empty body or a
// 204 is none. The days are sent as given.
std::expected<json::RecordList<WBAdSpendItem>, MarketplaceError> fetch_ad_spend(const WildberriesAdapter& adapter,
                                                                               std::string_view token,
                                                                               std::string_view from,
                                                                               std::string_view to);

}  // namespace quillon::market
