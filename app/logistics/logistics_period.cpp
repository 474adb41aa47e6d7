/*
 * Turns a number of days into a pair of local dates, with the clock's current moment or a given
 * one as the end.
 */
#include "app/logistics/logistics_period.h"

#include <fmt/format.h>

#include "core/time/calendar_day.h"

namespace quillon::logistics {

std::expected<LogisticsPeriod, std::string> logistics_period(std::uint32_t days, std::string_view argument) {
  return logistics_period(days, argument, time::active_clock().now());
}

std::expected<LogisticsPeriod, std::string> logistics_period(std::uint32_t days, std::string_view argument,
                                                             const time::Now& now) {
  const time::CalendarDay today = time::day_of(now.utc, now.local_offset);
  // Both ends count: with 14 days and today the 20th, the period starts on the 6th and spans 15
  // dates.
  const auto start = time::days_before(today, days);
  if (!start) return std::unexpected(fmt::format("Неверное значение {}: {}", argument, days));
  return LogisticsPeriod{time::format_day(*start), time::format_day(today)};
}

}  // namespace quillon::logistics
