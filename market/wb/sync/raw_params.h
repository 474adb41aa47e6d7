#pragma once
// The parameter texts under which the synchronisations file raw answers in the raw store. They take
// part in the store's content key, so the same request must always give the same characters.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/time/calendar_day.h"

namespace quillon::market {

// {"date_from":"<day>","flag":1}
std::string orders_geo_params_json(time::CalendarDay date_from);

// {"date":"<day>"}
std::string day_params_json(time::CalendarDay day);

// {"date_from":"<first>","date_to":"<last>"}
std::string range_params_json(time::CalendarDay first, time::CalendarDay last);

// {"from":"<from>","till":"<till>","status_ids":"5,6","offset":0,"limit":100}; the texts as given.
std::string supplies_params_json(std::string_view from, std::string_view till,
                                 std::span<const std::int32_t> status_ids, std::int32_t offset, std::int32_t limit);

}  // namespace quillon::market
