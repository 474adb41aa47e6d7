/*
 * Formats small JSON texts directly, with a fixed key order and no spaces, so equal arguments give
 * equal characters.
 */
#include "market/wb/sync/raw_params.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace quillon::market {

std::string orders_geo_params_json(time::CalendarDay date_from) {
  return fmt::format(R"({{"date_from":"{}","flag":1}})", time::format_day(date_from));
}

std::string day_params_json(time::CalendarDay day) {
  return fmt::format(R"({{"date":"{}"}})", time::format_day(day));
}

std::string range_params_json(time::CalendarDay first, time::CalendarDay last) {
  return fmt::format(R"({{"date_from":"{}","date_to":"{}"}})", time::format_day(first), time::format_day(last));
}

std::string supplies_params_json(std::string_view from, std::string_view till,
                                 std::span<const std::int32_t> status_ids, std::int32_t offset, std::int32_t limit) {
  // The ids are joined in the order given, so {5, 6} and {6, 5} make two different texts and thus
  // two different keys; an empty span gives an empty "status_ids".
  return fmt::format(R"({{"from":"{}","till":"{}","status_ids":"{}","offset":{},"limit":{}}})", from, till,
                     fmt::join(status_ids, ","), offset, limit);
}

}  // namespace quillon::market
