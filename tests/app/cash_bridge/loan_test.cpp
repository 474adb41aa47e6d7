// The loan tracker week by week: interest, the regular payment capped at what is due, and extra
// payments of the week.

#include <gtest/gtest.h>

#include <vector>

#include "app/cash_bridge/loan.h"

namespace quillon::cash_bridge {
namespace {

// Runs a debt through weekly interest and payments, once to payoff and once with nothing that
// reduces it. Rate 100 adds 1% of the opening debt: 100000 gains 1000, then loses 30000 to leave
// 71000.
TEST(CashBridgeLoan, TheDebtIsPaidOffWithinTheHorizon) {
  // The extra for week 9 lies past the 3-week horizon, so the extra total stays 20000.
  const std::vector<WeekAmountDto> extra{{2, 20000}, {9, 5000}};
  const LoanSchedule schedule = loan_schedule(100000, 100, 30000, extra, 3);
  // Week 3 owes 21710 + 217 = 21927, which caps the regular payment of 30000.
  const std::vector<std::vector<std::int64_t>> expected{
      {1, 100000, 1000, 30000, 0, 71000},
      {2, 71000, 710, 30000, 20000, 21710},
      {3, 21710, 217, 21927, 0, 0},
  };
  ASSERT_EQ(schedule.weeks.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const LoanWeek& week = schedule.weeks[i];
    EXPECT_EQ((std::vector<std::int64_t>{week.week_index, week.opening_debt, week.interest, week.regular_payment,
                                         week.extra_payment, week.closing_debt}),
              expected[i]);
  }
  EXPECT_EQ(schedule.payoff_week, 3u);
  EXPECT_EQ(schedule.total_interest, 1927);
  EXPECT_EQ(schedule.total_extra_paid, 20000);
}

TEST(CashBridgeLoan, NoWeeksOrNoPaymentsLeaveTheDebtStanding) {
  const LoanSchedule none = loan_schedule(100000, 100, 30000, {}, 0);
  EXPECT_TRUE(none.weeks.empty());
  EXPECT_FALSE(none.payoff_week);
  // With zero interest and zero payment even a debt of 1 stays, so no payoff week is set.
  const LoanSchedule standing = loan_schedule(1, 0, 0, {}, 2);
  EXPECT_EQ(standing.weeks.back().closing_debt, 1);
  EXPECT_FALSE(standing.payoff_week);
}

}  // namespace
}  // namespace quillon::cash_bridge
