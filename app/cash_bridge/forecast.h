#pragma once
// The forecast's calendar: "today" and the current week come from the active clock in the
// process's time zone.

#include <string>

#include "core/time/calendar_day.h"

namespace quillon::cash_bridge {

// Today's local date moved back to its Monday (a Monday gives itself, a Sunday the Monday before).
time::CalendarDay current_week_monday();

// The current local time as RFC 3339 with its numeric offset, the form of the cash bridge's stamps.
std::string local_time_stamp();

}  // namespace quillon::cash_bridge
