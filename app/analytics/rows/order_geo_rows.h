#pragma once
// The statistics API's orders as `orders_geo` rows. `order_geo_row` is the one conversion of an
// order record into a row, shared by every path that writes the table; `order_geo_rows_of_day`
// keeps the records of one day. Neither touches the database or fails: what is missing becomes a
// fixed default.

#include <span>
#include <string_view>
#include <vector>

#include "app/analytics/store/order_writers.h"
#include "market/records/orders_item.h"

namespace quillon::analytics {

// `date` the first ten bytes of the record's date; `total_price` the first present of
// finishedPrice, priceWithDisc and totalPrice (a present 0 stops the fallback), else 0; every other
// absent field 0, false or empty.
OrderGeoRow order_geo_row(const market::WBOrdersItem& order);

// True when `date_time` is at least ten bytes long and begins, bytewise, with `day`, which must
// itself be ten bytes long ("%Y-%m-%d"); ten bytes that end inside a character match nothing.
bool is_of_day(std::string_view date_time, std::string_view day);

// The rows of the records dated `day`, in answer order; a `day` not ten bytes long keeps nothing.
std::vector<OrderGeoRow> order_geo_rows_of_day(std::span<const market::WBOrdersItem> orders, std::string_view day);

}  // namespace quillon::analytics
