/*
 * Widens a range to the whole last closed week when the two share a day.
 */
#include "app/sync/range/finance_period.h"

#include <algorithm>

namespace quillon::sync {

app::DaySpan extend_finance_period(app::DaySpan range, time::CalendarDay today) {
  using std::chrono::days;
  const std::chrono::weekday weekday{today};
  // The weekday difference is 0 to 6, so a Sunday goes back six days and a Monday stays.
  const time::CalendarDay this_monday = today - (weekday - std::chrono::Monday);
  const time::CalendarDay previous_monday = this_monday - days{7};
  const time::CalendarDay previous_sunday = this_monday - days{1};
  if (range.last < range.first || previous_sunday < range.first || range.last < previous_monday) return range;
  return app::DaySpan{std::min(range.first, previous_monday), std::max(range.last, previous_sunday)};
}

}  // namespace quillon::sync
