#pragma once
// The three requests of the promotions-calendar host, one request each: the promotions of a window,
// the details of up to 100 promotions, the products of one promotion. A body that does not read as
// its record is Parse; a record of a list that does not read is left out of it and noted there. The
// answers are never continued with an offset.

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "core/json/record_list.h"
#include "market/errors/marketplace_error.h"
#include "market/records/promotions/calendar.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

// GET /api/v1/calendar/promotions?startDateTime=..&endDateTime=..&allPromo=true&limit=1000.
std::expected<json::RecordList<WBPromotion>, MarketplaceError> get_calendar_promotions(const WildberriesAdapter& adapter,
                                                                                  std::string_view token,
                                                                                  std::string_view start,
                                                                                  std::string_view end);

// GET /api/v1/calendar/promotions/details?promotionIDs=..&promotionIDs=.., the ids in the given
// order. No ids: an empty list without a request; more than 100: InvalidInput.
std::expected<json::RecordList<WBPromotionDetails>, MarketplaceError> get_promotion_details(
    const WildberriesAdapter& adapter, std::string_view token, std::span<const std::int64_t> promotion_ids);

// GET /api/v1/calendar/promotions/nomenclatures?promotionID=..&inAction=..&limit=1000.
std::expected<json::RecordList<WBPromotionNomenclature>, MarketplaceError> get_promotion_nomenclatures(
    const WildberriesAdapter& adapter, std::string_view token, std::int64_t promotion_id, bool in_action);

}  // namespace quillon::market
