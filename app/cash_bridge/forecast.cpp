#include "app/cash_bridge/forecast.h"

#include <chrono>

#include "core/time/clock.h"
#include "core/time/rfc3339.h"

namespace quillon::cash_bridge {

time::CalendarDay current_week_monday() {
  const time::Now now = time::active_clock().now();
  const time::CalendarDay today = time::day_of(now.utc, now.local_offset);
  return today - (std::chrono::weekday(today) - std::chrono::Monday);
}

std::optional<time::CalendarDay> parse_date_prefix(std::string_view text) {
  auto day = time::parse_day(text.substr(0, 10));
  if (!day) return std::nullopt;
  return *day;
}

std::string local_time_stamp() {
  const time::Now now = time::active_clock().now();
  return time::format_rfc3339_local(now.utc, now.local_offset);
}

}  // namespace quillon::cash_bridge
