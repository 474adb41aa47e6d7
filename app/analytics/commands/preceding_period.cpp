/*
 * Parses both days, then counts back from the day before the first.
 */
#include "app/analytics/commands/preceding_period.h"

#include "app/analytics/commands/period_days.h"
#include "core/time/calendar_day.h"

namespace quillon::analytics {

std::expected<PeriodDays, std::string> preceding_period(std::string_view date_from, std::string_view date_to) {
  const auto first = time::parse_day(date_from);
  if (!first) return std::unexpected("Invalid date_from: " + first.error());
  const auto last = time::parse_day(date_to);
  if (!last) return std::unexpected("Invalid date_to: " + last.error());
  const time::CalendarDay prev_to = *first - std::chrono::days{1};
  auto to = time::day_text(prev_to);
  // The difference is one less than the period's day count: 2024-05-01 to 2024-05-03 gives 2, so
  // from 2024-04-30 the start is 2024-04-28, three days again.
  auto from = time::day_text(prev_to - (*last - *first));
  if (!from || !to) return std::unexpected(std::string(outside_calendar));
  return PeriodDays{std::move(*from), std::move(*to)};
}

}  // namespace quillon::analytics
