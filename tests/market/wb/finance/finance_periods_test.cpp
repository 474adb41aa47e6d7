/*
 * Checks how split_finance_period cuts a period into windows: whole Monday-to-Sunday weeks that
 * ended before the week of today become weekly windows, and the days around them daily ones. A
 * table of cases pins exact windows, and a sweep over many periods checks the rules that hold
 * whatever the dates. Today is passed in as an argument, so no result depends on the clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "market/wb/finance/finance_periods.h"

namespace quillon::market {
namespace {

using namespace std::chrono;

constexpr time::CalendarDay d(int y, unsigned m, unsigned day) { return time::CalendarDay{year{y} / month{m} / day}; }

// With today on Wednesday 2025-03-12 the running week starts on Monday the 10th, so the last
// closed week is the 3rd to the 9th. Adjoining closed weeks share one window: 02-10 to 03-02 is
// three weeks in a single entry.
TEST(SplitFinancePeriod, ClosedWeeksWeeklyOtherDaysDaily) {
  const struct {
    const char* name;
    time::CalendarDay today, first, last;
    std::vector<FinanceWindow> windows;
  } cases[] = {
      {"days before, a closed week, the running week", d(2025, 3, 12), d(2025, 3, 1), d(2025, 3, 12),
       {{d(2025, 3, 1), d(2025, 3, 2), true}, {d(2025, 3, 3), d(2025, 3, 9), false}, {d(2025, 3, 10), d(2025, 3, 12), true}}},
      {"one closed week seen on the Monday after", d(2025, 3, 10), d(2025, 3, 3), d(2025, 3, 9),
       {{d(2025, 3, 3), d(2025, 3, 9), false}}},
      {"wholly in the running week", d(2025, 3, 12), d(2025, 3, 10), d(2025, 3, 11), {{d(2025, 3, 10), d(2025, 3, 11), true}}},
      {"Tuesday to Sunday: no whole week fits", d(2025, 3, 12), d(2025, 2, 25), d(2025, 3, 2),
       {{d(2025, 2, 25), d(2025, 3, 2), true}}},
      {"weeks, then Monday to Thursday of a closed week", d(2025, 3, 12), d(2025, 2, 10), d(2025, 3, 6),
       {{d(2025, 2, 10), d(2025, 3, 2), false}, {d(2025, 3, 3), d(2025, 3, 6), true}}},
      {"one day", d(2025, 3, 12), d(2025, 3, 5), d(2025, 3, 5), {{d(2025, 3, 5), d(2025, 3, 5), true}}},
      {"across a year end", d(2025, 1, 8), d(2024, 12, 28), d(2025, 1, 8),
       {{d(2024, 12, 28), d(2024, 12, 29), true}, {d(2024, 12, 30), d(2025, 1, 5), false}, {d(2025, 1, 6), d(2025, 1, 8), true}}},
      {"last before first", d(2025, 3, 12), d(2025, 3, 10), d(2025, 3, 1), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_finance_period(c.first, c.last, c.today), c.windows) << c.name;
}

// The 40 starts from Monday 01-20 and 50 lengths cover each weekday as a first day, and periods
// that run past today.
TEST(SplitFinancePeriod, WindowsCoverThePeriodWithoutGapOrOverlap) {
  const time::CalendarDay today = d(2025, 3, 12);
  for (int start = 0; start < 40; ++start) {
    for (int length = 0; length < 50; ++length) {
      const time::CalendarDay first = d(2025, 1, 20) + days{start};
      const time::CalendarDay last = first + days{length};
      const auto windows = split_finance_period(first, last, today);
      // Must stop the test when empty, because front() and back() below need an element.
      ASSERT_FALSE(windows.empty());
      EXPECT_EQ(windows.front().from, first);
      EXPECT_EQ(windows.back().to, last);
      for (std::size_t i = 0; i < windows.size(); ++i) {
        EXPECT_LE(windows[i].from, windows[i].to);
        if (i > 0) {
          EXPECT_EQ(windows[i].from, windows[i - 1].to + days{1});
        }
        if (!windows[i].daily) {
          EXPECT_EQ(weekday{windows[i].from}, Monday);
          EXPECT_EQ(weekday{windows[i].to}, Sunday);
          // 03-10 is the Monday of today's week, so a weekly window has to end before it.
          EXPECT_LT(windows[i].to, d(2025, 3, 10));
        }
      }
    }
  }
}

}  // namespace
}  // namespace quillon::market
