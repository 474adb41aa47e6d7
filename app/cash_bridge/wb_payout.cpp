/*
 * Works out the marketplace payout of each forecast week, one entry per week numbered from 1.
 * `payout_settings` supplies the horizon, assumption and anchor by which `build_week_payouts`
 * sorts dated income into weeks. An entry marked "accrued" comes from known money, one marked
 * "assumption" from the given weekly figure.
 */
#include "app/cash_bridge/wb_payout.h"

#include <algorithm>

#include "app/cash_bridge/forecast.h"
#include "app/cash_bridge/money.h"

namespace quillon::cash_bridge {

PayoutSettings payout_settings(const std::optional<CashBridgeScenarioRow>& scenario) {
  if (!scenario) return PayoutSettings{8, 0, current_week_monday()};
  // A horizon of 0 becomes 1 and 40 becomes 26, so `build_week_payouts` can size its sums by it.
  return PayoutSettings{std::clamp<std::int64_t>(scenario->horizon_weeks, 1, 26),
                        scenario->sales_assumption_kopecks_per_week.value_or(0),
                        parse_date_prefix(scenario->anchor_date).value_or(current_week_monday())};
}

std::vector<WbWeekPayout> suggest_wb_week_payouts(std::int64_t current_kopecks, std::int64_t withdrawable_kopecks,
                                                  std::int64_t weeks, std::int64_t weekly_assumption_kopecks) {
  // With 100001 in total and 40000 withdrawable, the rest is 60001: week 2 gets 30000 and week 3
  // gets 30001.
  const std::int64_t rest = std::max<std::int64_t>(saturating_sub(current_kopecks, withdrawable_kopecks), 0);
  const std::int64_t half = rest / 2;
  std::vector<WbWeekPayout> payouts;
  for (std::int64_t week = 1; week <= weeks; ++week) {
    const auto index = static_cast<std::uint32_t>(week);
    if (week == 1) payouts.push_back({index, withdrawable_kopecks, "accrued"});
    else if (week == 2) payouts.push_back({index, half, "accrued"});
    else if (week == 3) payouts.push_back({index, half + rest % 2, "accrued"});
    else payouts.push_back({index, weekly_assumption_kopecks, "assumption"});
  }
  return payouts;
}

std::vector<WbWeekPayout> build_week_payouts(std::span<const DdsIncomeRow> income, const PayoutSettings& settings) {
  std::vector<std::int64_t> sums(static_cast<std::size_t>(settings.weeks), 0);
  for (const auto& row : income) {
    const auto date = parse_date_prefix(row.date);
    if (!date) continue;
    const auto days = (*date - settings.anchor).count();
    // The sign is tested first because division cuts toward zero: -3 / 7 is 0 and would count
    // income before the anchor as week 1. Day 13 gives 1, the second week.
    if (days < 0 || days / 7 >= settings.weeks) continue;
    auto& sum = sums[static_cast<std::size_t>(days / 7)];
    sum = saturating_add(sum, kopecks_from_rub(row.amount));
  }
  std::vector<WbWeekPayout> payouts;
  for (std::size_t i = 0; i < sums.size(); ++i) {
    const auto index = static_cast<std::uint32_t>(i + 1);
    if (sums[i] != 0) payouts.push_back({index, sums[i], "accrued"});
    else payouts.push_back({index, settings.weekly_assumption_kopecks, "assumption"});
  }
  return payouts;
}

}  // namespace quillon::cash_bridge
