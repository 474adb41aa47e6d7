#pragma once
// The weekly forecast: pure arithmetic over a prepared scenario, reading no storage and no clock.
// Each week opens with the last week's closing, takes the payout and early withdrawals, pays the
// withdrawal fee, the recurring outflows due in it and the dated outflows, and closes; it is
// coloured against the buffer and the cushion (buffer + reserve). Sums saturate.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/cash_bridge/documents.h"
#include "app/cash_bridge/recurring.h"
#include "core/json/fwd.h"
#include "core/time/calendar_day.h"

namespace quillon::cash_bridge {

enum class CashBand { green, yellow, red };
std::span<const std::string_view> enum_names(CashBand);

struct RecurringItem {
  std::string label;
  RecurringCadence cadence;
  std::int64_t amount_kopecks = 0;  // per payment, or per month when spread
  ExpenseClass expense_class = ExpenseClass::floating_mandatory;
};

struct PlannedItem {
  std::string label;
  std::int64_t amount_kopecks = 0;
  time::CalendarDay due_date;
  bool is_shock = false;
};

struct CashBridgeInput {
  std::vector<WbWeekPayout> wb_payouts;
  std::vector<RecurringItem> recurring_items;
  std::vector<PlannedItem> planned_items;
  std::vector<WeekAmountDto> accelerated_withdrawals;
  std::int64_t opening_kopecks = 0;
  std::int64_t buffer_kopecks = 0;
  std::int64_t reserve_kopecks = 0;
  std::int64_t personal_goal_kopecks = 0;
  std::int64_t accelerated_fee_bps = 250;
  time::CalendarDay anchor_date;
  std::uint32_t horizon_weeks = 0;
};

struct CashBridgeLine {
  std::string label;
  std::int64_t amount_kopecks = 0;  // in positive, out negative
  std::optional<ExpenseClass> expense_class;  // recurring outflows only
  bool is_shock = false;

  static const json::RecordTable& json_table();
};

struct CashBridgeWeek {
  std::uint32_t week_index = 0;
  time::CalendarDay week_start;
  time::CalendarDay week_end;
  std::string week_label;
  std::int64_t opening_kopecks = 0;
  std::int64_t wb_payout_kopecks = 0;
  std::string wb_payout_source;
  std::int64_t inflow_total_kopecks = 0;
  std::int64_t outflow_total_kopecks = 0;
  std::int64_t net_kopecks = 0;
  std::int64_t closing_kopecks = 0;
  CashBand band = CashBand::green;
  std::int64_t surplus_over_buffer_kopecks = 0;
  std::int64_t surplus_over_cushion_kopecks = 0;
  std::int64_t surplus_over_goal_kopecks = 0;
  std::vector<CashBridgeLine> by_line;

  static const json::RecordTable& json_table();
};

struct CashBridgeSummary {
  std::optional<std::uint32_t> first_below_buffer_week;
  std::optional<std::uint32_t> first_below_cushion_week;
  std::vector<std::uint32_t> peak_weeks;
  std::int64_t min_closing_kopecks = 0;
  std::optional<std::uint32_t> min_closing_week;
  std::optional<std::uint32_t> goal_reached_week;
  std::int64_t goal_kopecks = 0;
};

std::vector<CashBridgeWeek> forecast_cash_bridge_weeks(const CashBridgeInput& input);
CashBridgeSummary summarize_cash_bridge_weeks(const std::vector<CashBridgeWeek>& weeks, std::int64_t buffer_kopecks,
                                              std::int64_t cushion_kopecks, std::int64_t goal_kopecks);

// "2,5%" for 250 bps, "2%" for 200, "0,05%" for 5.
std::string fee_percent_text(std::int64_t bps);
// "06–12.05" within one month, "29.04–05.05" across two.
std::string week_label(time::CalendarDay start, time::CalendarDay end);
// x × bps / 10000 rounded half away from zero, in 128-bit integers, saturating.
std::int64_t apply_bps(std::int64_t amount, std::int64_t bps);

}  // namespace quillon::cash_bridge
