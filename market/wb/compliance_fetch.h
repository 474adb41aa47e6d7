#pragma once
// The compliance answers of the analytics host, one request each, without console output: the
// goods-labelling fines of a period and the anti-fraud details. They have no empty-answer case: an
// empty body is Parse.

#include <expected>
#include <optional>
#include <string_view>

#include "market/errors/marketplace_error.h"
#include "market/records/compliance/antifraud.h"
#include "market/records/compliance/goods_labeling.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

// GET /api/v1/analytics/goods-labeling?dateFrom=..&dateTo=.. (percent-encoded).
std::expected<WBGoodsLabelingResponse, MarketplaceError> fetch_goods_labeling(const WildberriesAdapter& adapter,
                                                                             std::string_view token,
                                                                             std::string_view date_from,
                                                                             std::string_view date_to);

// GET /api/v1/analytics/antifraud-details, with "?date=.." only when a day is given.
std::expected<WBAntifraudResponse, MarketplaceError> fetch_antifraud_details(const WildberriesAdapter& adapter,
                                                                            std::string_view token,
                                                                            std::optional<std::string_view> day);

}  // namespace quillon::market
