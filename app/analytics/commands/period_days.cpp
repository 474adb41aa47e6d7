/*
 * Writes a calendar day as zero-padded text, such as 0987-03-05, and answers nullopt when the year
 * does not fit four digits.
 */
#include "app/analytics/commands/period_days.h"

#include <fmt/format.h>

namespace quillon::app {

std::optional<std::string> day_text(time::CalendarDay day) {
  const std::chrono::year_month_day date{day};
  const int year = static_cast<int>(date.year());
  if (year < 0 || year > 9999) return std::nullopt;
  return fmt::format("{:04}-{:02}-{:02}", year, static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

}  // namespace quillon::app
