/*
 * Converts order records into geography rows, one at a time or filtered to a single day. The
 * filter compares the raw date prefix before converting, so records of other days are never copied
 * into rows.
 */
#include "app/analytics/rows/order_geo_rows.h"

namespace quillon::analytics {
namespace {

constexpr std::size_t day_length = 10;

// Presence decides, not value: a finishedPrice of 0 beside a totalPrice of 500 gives 0.
double first_present_price(const market::WBOrdersItem& order) {
  if (order.finishedPrice) return *order.finishedPrice;
  if (order.priceWithDisc) return *order.priceWithDisc;
  return order.totalPrice.value_or(0.0);
}

// True when the first `length` bytes end inside a multi-byte UTF-8 character.
bool cuts_a_character(std::string_view text, std::size_t length) {
  return text.size() > length && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80;
}

}  // namespace

OrderGeoRow order_geo_row(const market::WBOrdersItem& order) {
  OrderGeoRow row;
  // A text shorter than ten bytes is kept whole, and an empty one is valid input because substr
  // accepts position 0 at the end.
  row.date = order.date.value_or("").substr(0, day_length);
  row.nm_id = order.nmId.value_or(0);
  row.srid = order.srid.value_or("");
  row.total_price = first_present_price(order);
  row.is_cancel = order.isCancel.value_or(false);
  row.warehouse = order.warehouseName.value_or("");
  row.country_name = order.countryName.value_or("");
  row.oblast_okrug_name = order.oblastOkrugName.value_or("");
  row.region_name = order.regionName.value_or("");
  return row;
}

bool is_of_day(std::string_view date_time, std::string_view day) {
  return day.size() == day_length && date_time.size() >= day_length && !cuts_a_character(date_time, day_length) &&
         date_time.substr(0, day_length) == day;
}

std::vector<OrderGeoRow> order_geo_rows_of_day(std::span<const market::WBOrdersItem> orders, std::string_view day) {
  std::vector<OrderGeoRow> rows;
  for (const market::WBOrdersItem& order : orders) {
    // The presence test must come first, since it guards the dereference; a record without a date
    // belongs to no day.
    if (order.date && is_of_day(*order.date, day)) rows.push_back(order_geo_row(order));
  }
  return rows;
}

}  // namespace quillon::analytics
