#pragma once
// The forecast's calendar: "today" and the current week come from the active clock in the
// process's time zone.

#include <optional>
#include <string>
#include <string_view>

#include "core/time/calendar_day.h"

namespace quillon::cash_bridge {

// Today's local date moved back to its Monday (a Monday gives itself, a Sunday the Monday before).
time::CalendarDay current_week_monday();

// The first ten characters of `text` read as "%Y-%m-%d" (a time behind the date is ignored).
std::optional<time::CalendarDay> parse_date_prefix(std::string_view text);

// The current local time as RFC 3339 with its numeric offset, the form of the cash bridge's stamps.
std::string local_time_stamp();

}  // namespace quillon::cash_bridge
