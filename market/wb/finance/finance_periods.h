#pragma once
// Cutting a finance period into the windows the report is asked for: the whole Monday-to-Sunday
// weeks that ended before the running week as one weekly window, every other day in daily windows.

#include <vector>

#include "core/time/calendar_day.h"
#include "market/wb/finance/report_period.h"

namespace quillon::market {

struct FinanceWindow {
  time::CalendarDay from;  // both days included
  time::CalendarDay to;
  bool daily = true;  // false: one or more whole closed weeks, asked for as "weekly"

  bool operator==(const FinanceWindow&) const = default;
};

inline ReportPeriod window_period(const FinanceWindow& window) {
  return window.daily ? ReportPeriod::Daily : ReportPeriod::Weekly;
}

// The windows of `first` .. `last` in date order, without gap or overlap; none when `last` is before
// `first`. `today` (the local date) decides which week is still running.
std::vector<FinanceWindow> split_finance_period(time::CalendarDay first, time::CalendarDay last,
                                                time::CalendarDay today);

}  // namespace quillon::market
