#pragma once
// The day arguments of an interval synchronisation: "%Y-%m-%d" with a four-digit year and a month
// and day of one or two digits ("2024-5-1" is 2024-05-01), naming a day that exists, nothing after.

#include <expected>
#include <string>
#include <string_view>

#include "core/time/calendar_day.h"

namespace quillon::sync {

// The reason on failure: "premature end of input", "input contains invalid characters",
// "trailing input" or "input is out of range".
std::expected<time::CalendarDay, std::string> parse_day_argument(std::string_view text);

}  // namespace quillon::sync
