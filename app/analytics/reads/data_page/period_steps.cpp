/*
 * Cuts a period by walking calendar months from the first day's to the last's; each cut ends one
 * step and begins the next, so no text falls between them.
 */
#include "app/analytics/reads/data_page/period_steps.h"

#include <chrono>

#include "core/time/calendar_day.h"

namespace quillon::analytics {

std::vector<PeriodStep> month_steps(std::string_view from, std::string_view to) {
  std::vector<PeriodStep> steps;
  if (from > to) return steps;
  const auto first = time::parse_day(from);
  const auto last = time::parse_day(to);
  if (!first || !last) {
    steps.push_back({std::string(from), std::string(to), true});
    return steps;
  }
  std::string start(from);
  std::chrono::year_month month = std::chrono::year_month_day(*first).year() / std::chrono::year_month_day(*first).month();
  const std::chrono::year_month end_month =
      std::chrono::year_month_day(*last).year() / std::chrono::year_month_day(*last).month();
  // 2024-01-15 to 2024-03-10 is cut at 2024-02-01 and 2024-03-01; a period inside one month skips
  // the loop.
  while (month < end_month) {
    month += std::chrono::months{1};
    std::string next = time::format_day(std::chrono::sys_days(month / 1));
    steps.push_back({start, next, false});
    start = std::move(next);
  }
  steps.push_back({start, std::string(to), true});
  return steps;
}

}  // namespace quillon::analytics
