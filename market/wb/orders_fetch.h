#pragma once
// The seller's orders from a day or moment on (GET <statistics host>/api/v1/supplier/orders), in one request.

#include <cstdint>
#include <expected>
#include <string_view>

#include "core/json/record_list.h"
#include "core/time/calendar_day.h"
#include "market/errors/marketplace_error.h"
#include "market/records/orders_item.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

// The orders in answer order, an order that does not read left out and noted; an empty body or a
// 204 is no orders. `flag` is passed on as given. `date_from` is a day or a Moscow date-time
// ("2024-05-12T10:11:07", the next page of a flag-0 answer).
std::expected<json::RecordList<WBOrdersItem>, MarketplaceError> fetch_orders_v1(const WildberriesAdapter& adapter,
                                                                               std::string_view token,
                                                                               std::string_view date_from,
                                                                               std::uint8_t flag);
std::expected<json::RecordList<WBOrdersItem>, MarketplaceError> fetch_orders_v1(const WildberriesAdapter& adapter,
                                                                               std::string_view token,
                                                                               time::CalendarDay date_from,
                                                                               std::uint8_t flag);

}  // namespace quillon::market
