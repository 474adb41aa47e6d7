#pragma once
// The JSON items a scenario keeps in its text fields and the payout commands answer.

#include <cstdint>
#include <string>

#include "core/json/fwd.h"

namespace quillon::cash_bridge {

// One week's marketplace payout; `source` is "accrued", "assumption" or "manual".
struct WbWeekPayout {
  std::uint32_t week_index = 0;  // from 1
  std::int64_t amount_kopecks = 0;
  std::string source;

  static const json::RecordTable& json_table();
  bool operator==(const WbWeekPayout&) const = default;
};

// An amount in one forecast week: an early withdrawal or an extra loan payment.
struct WeekAmountDto {
  std::uint32_t week_index = 0;  // from 1
  std::int64_t amount_kopecks = 0;
};

}  // namespace quillon::cash_bridge
