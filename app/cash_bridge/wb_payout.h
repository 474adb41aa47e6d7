#pragma once
// Proposed marketplace payouts per forecast week: from the balance the merchant types in, or from
// the income the ledger holds for the weeks ahead. Neither stores anything.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/cash_bridge/documents.h"
#include "app/cash_bridge/store/cash_bridge_rows.h"
#include "core/time/calendar_day.h"

namespace quillon::cash_bridge {

// What the payout suggestions take of a scenario.
struct PayoutSettings {
  std::int64_t weeks = 8;  // 1..26
  std::int64_t weekly_assumption_kopecks = 0;
  time::CalendarDay anchor;
};

// The defaults (8 weeks, assumption 0, this week's Monday) without a scenario.
PayoutSettings payout_settings(const std::optional<CashBridgeScenarioRow>& scenario);

// Week 1 the withdrawable part, weeks 2 and 3 the rest in halves (the odd kopeck in week 3),
// later weeks the assumption.
std::vector<WbWeekPayout> suggest_wb_week_payouts(std::int64_t current_kopecks, std::int64_t withdrawable_kopecks,
                                                  std::int64_t weeks, std::int64_t weekly_assumption_kopecks);

// Sums the dated income into the weeks counted from the anchor; a week summing to 0 answers the
// assumption.
std::vector<WbWeekPayout> build_week_payouts(std::span<const DdsIncomeRow> income, const PayoutSettings& settings);

}  // namespace quillon::cash_bridge
