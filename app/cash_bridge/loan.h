#pragma once
// The loan tracker: interest, regular and extra payments week by week until the debt is gone.
// It stands apart from the forecast; only the extra payments become forecast outflows.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/cash_bridge/documents.h"
#include "core/json/fwd.h"

namespace quillon::cash_bridge {

struct LoanWeek {
  std::uint32_t week_index = 0;
  std::int64_t opening_debt = 0;
  std::int64_t interest = 0;
  std::int64_t regular_payment = 0;
  std::int64_t extra_payment = 0;
  std::int64_t closing_debt = 0;

  static const json::RecordTable& json_table();
};

struct LoanSchedule {
  std::vector<LoanWeek> weeks;
  std::optional<std::uint32_t> payoff_week;  // the first week ending without debt
  std::int64_t total_interest = 0;
  std::int64_t total_extra_paid = 0;

  static const json::RecordTable& json_table();
};

// Payments never exceed what is due; interest is debt × rate / 10000 rounded half away from zero.
LoanSchedule loan_schedule(std::int64_t debt_start_kopecks, std::int64_t weekly_rate_bps,
                           std::int64_t regular_payment_kopecks, std::span<const WeekAmountDto> extra_payments,
                           std::uint32_t weeks);

}  // namespace quillon::cash_bridge
