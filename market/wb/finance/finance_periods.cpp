/*
 * Cuts an interval of days at the start of the running week and, before that, at the borders of
 * the whole weeks it contains. The closed days give up to three windows: those before the first
 * Monday, the whole weeks, and those after the last Sunday.
 */
#include "market/wb/finance/finance_periods.h"

#include <algorithm>

namespace quillon::market {
namespace {

using std::chrono::days;

// Monday 1 .. Sunday 7.
unsigned iso_weekday(time::CalendarDay day) { return std::chrono::weekday{day}.iso_encoding(); }

time::CalendarDay monday_of_week(time::CalendarDay day) { return day - days{iso_weekday(day) - 1}; }
// A Monday adds (8 - 1) % 7 = 0 and stays; a Wednesday adds (8 - 3) % 7 = 5.
time::CalendarDay first_monday_from(time::CalendarDay day) { return day + days{(8 - iso_weekday(day)) % 7}; }
// A Sunday subtracts 7 % 7 = 0 and stays; a Wednesday subtracts 3.
time::CalendarDay last_sunday_until(time::CalendarDay day) { return day - days{iso_weekday(day) % 7}; }

// The days of first .. closed_end, all of them in closed weeks.
void append_closed_part(std::vector<FinanceWindow>& windows, time::CalendarDay first, time::CalendarDay closed_end) {
  const time::CalendarDay week_start = first_monday_from(first);
  const time::CalendarDay week_end = last_sunday_until(closed_end);
  // No whole week fits: from Tuesday to Saturday, the next Monday lies after the previous Sunday.
  if (week_start > week_end || week_start > closed_end || week_end < first) {
    windows.push_back({first, closed_end, true});
    return;
  }
  if (first < week_start) windows.push_back({first, week_start - days{1}, true});
  windows.push_back({week_start, week_end, false});
  if (week_end < closed_end) windows.push_back({week_end + days{1}, closed_end, true});
}

}  // namespace

std::vector<FinanceWindow> split_finance_period(time::CalendarDay first, time::CalendarDay last,
                                                time::CalendarDay today) {
  std::vector<FinanceWindow> windows;
  if (last < first) return windows;
  const time::CalendarDay monday = monday_of_week(today);
  // Falls before `first` when the interval starts in the running week; there is then no closed
  // part.
  const time::CalendarDay closed_end = std::min(monday - days{1}, last);
  if (closed_end >= first) append_closed_part(windows, first, closed_end);
  const time::CalendarDay running_start = std::max(first, monday);
  if (running_start <= last) windows.push_back({running_start, last, true});
  return windows;
}

}  // namespace quillon::market
