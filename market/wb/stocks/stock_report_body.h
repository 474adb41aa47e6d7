#pragma once
// The members that both stock-report request bodies carry, written in ascending key order as the
// marketplace's examples do.

#include <string_view>

#include "core/json/writer.h"

namespace quillon::market {

// "currentPeriod":{"end":<end>,"start":<start>}, inside an open object.
void write_current_period(json::Writer& writer, std::string_view start, std::string_view end);

// "orderBy":{"field":"avgOrders","mode":"asc"}, inside an open object.
void write_avg_orders_order(json::Writer& writer);

}  // namespace quillon::market
