#pragma once
// The forecast command: it picks the scenario (the named one, else the newest of seller 1, else
// the built-in "Базовый"), prepares the engine's input from it, the shared recurring outflows, the
// ledger's balance and pending payments, runs the engine, the summary and the loan tracker, and
// notes how fresh the data is. It writes nothing.
//
// It fails only when the scenario or the recurring list cannot be read, or a named scenario does
// not exist; everything else degrades: a document that does not read counts as absent, a failed
// ledger balance gives opening 0 and a warning, failed pending payments a warning of their own,
// failed freshness reads their fallbacks. "Today" and the current week come from the active clock
// in the process's time zone.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cash_bridge/documents.h"
#include "app/cash_bridge/engine.h"
#include "app/cash_bridge/loan.h"
#include "app/cash_bridge/store/cash_bridge_ledger_reads.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"
#include "core/time/calendar_day.h"

namespace quillon::cash_bridge {

struct CashBridgeResult {
  std::int64_t scenario_id = 0;  // 0: the built-in default scenario
  std::string scenario_name;
  std::string anchor_date;  // "%Y-%m-%d", as used
  std::uint32_t horizon_weeks = 0;
  std::int64_t opening_balance_kopecks = 0;
  std::int64_t buffer_kopecks = 0;
  std::int64_t reserve_kopecks = 0;
  std::int64_t cushion_kopecks = 0;
  std::vector<CashBridgeWeek> weeks;
  std::optional<std::uint32_t> first_below_buffer_week;
  std::optional<std::uint32_t> first_below_cushion_week;
  std::vector<std::uint32_t> peak_weeks;
  std::int64_t min_closing_kopecks = 0;
  std::optional<std::uint32_t> min_closing_week;
  std::vector<WbWeekPayout> wb_payouts;  // after stress
  std::int64_t goal_kopecks = 0;
  std::int64_t personal_goal_kopecks = 0;
  std::optional<std::uint32_t> goal_reached_week;
  std::optional<LoanSchedule> loan;
  DataFreshness data_freshness;
  std::vector<std::string> warnings;

  static const json::RecordTable& json_table();
};

// `stress_pct` lowers assumed payouts by that percentage (none, 0 or less: unchanged).
std::expected<CashBridgeResult, std::string> compute_cash_bridge(std::optional<std::int64_t> scenario_id,
                                                                 std::optional<double> stress_pct,
                                                                 app::AppState& state);

// Today's local date.
time::CalendarDay local_today();

// The first day of today's local month.
time::CalendarDay current_month_start();

// Today's local date moved back to its Monday (a Monday gives itself, a Sunday the Monday before).
time::CalendarDay current_week_monday();

// The first ten characters of `text` read as "%Y-%m-%d" (a time behind the date is ignored).
std::optional<time::CalendarDay> parse_date_prefix(std::string_view text);

// The current local time as RFC 3339 with its numeric offset, the form of the cash bridge's stamps.
std::string local_time_stamp();

}  // namespace quillon::cash_bridge
