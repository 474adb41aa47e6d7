/*
 * Carries a debt through the weeks: interest is added first, then the regular payment is taken,
 * then the extra one. Each closing debt opens the next week, and weeks after the payoff stay in
 * the schedule with zeros.
 */
#include "app/cash_bridge/loan.h"

#include <algorithm>

#include "app/cash_bridge/engine.h"
#include "app/cash_bridge/money.h"

namespace quillon::cash_bridge {

LoanSchedule loan_schedule(std::int64_t debt_start_kopecks, std::int64_t weekly_rate_bps,
                           std::int64_t regular_payment_kopecks, std::span<const WeekAmountDto> extra_payments,
                           std::uint32_t weeks) {
  LoanSchedule schedule;
  std::int64_t debt = std::max<std::int64_t>(debt_start_kopecks, 0);
  for (std::uint32_t i = 1; i <= weeks; ++i) {
    LoanWeek week{i, debt, 0, 0, 0, 0};
    if (debt > 0) {
      // At 100 bps a debt of 100000 earns 1000, making 101000 due; a regular payment of 20000
      // leaves 81000 for the extra payment to reduce.
      week.interest = weekly_rate_bps == 0 ? 0 : std::max<std::int64_t>(apply_bps(debt, weekly_rate_bps), 0);
      std::int64_t due = saturating_add(debt, week.interest);
      week.regular_payment = std::clamp<std::int64_t>(regular_payment_kopecks, 0, due);
      due -= week.regular_payment;
      std::int64_t requested = 0;
      for (const auto& extra : extra_payments) {
        if (extra.week_index == i) requested = saturating_add(requested, extra.amount_kopecks);
      }
      // Capped by what the regular payment left, so the closing debt cannot go below 0.
      week.extra_payment = std::clamp<std::int64_t>(requested, 0, due);
      week.closing_debt = due - week.extra_payment;
    }
    schedule.total_interest = saturating_add(schedule.total_interest, week.interest);
    schedule.total_extra_paid = saturating_add(schedule.total_extra_paid, week.extra_payment);
    // A starting debt of 0 or less reports week 1.
    if (!schedule.payoff_week && week.closing_debt == 0) schedule.payoff_week = i;
    debt = week.closing_debt;
    schedule.weeks.push_back(week);
  }
  return schedule;
}

}  // namespace quillon::cash_bridge
