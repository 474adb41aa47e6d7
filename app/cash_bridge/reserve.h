#pragma once
// The reserve proposal: the spread between a heavy and a typical month of past paid outflows.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/cash_bridge/store/cash_bridge_rows.h"
#include "core/json/fwd.h"

namespace quillon::cash_bridge {

struct ReserveSuggestion {
  std::int64_t reserve_kopecks = 0;
  std::uint64_t months_analyzed = 0;
  std::int64_t median_monthly_outflow_kopecks = 0;
  std::int64_t heavy_monthly_outflow_kopecks = 0;
  std::string basis;

  static const json::RecordTable& json_table();
};

// `sorted` ascending; linear interpolation between neighbours, rounded half away from zero.
std::int64_t percentile_interpolated(std::span<const std::int64_t> sorted, double p);

// Monthly totals of the outflows (date and roubles, sign ignored); at least three months are needed.
ReserveSuggestion suggest_reserve(std::span<const DdsIncomeRow> outflows);

}  // namespace quillon::cash_bridge
