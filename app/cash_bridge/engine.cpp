/*
 * Turns a prepared input into a row per week and condenses the rows into a summary. The weeks are
 * walked in order because one week's closing balance becomes the next one's opening. Outflows are
 * negated in the display lines but added as given to the outflow total, so a week's net is inflow
 * less outflow. The summary is a separate pass over finished rows and takes its thresholds as
 * arguments, which have to be the ones the forecast used if the two are to agree.
 */
#include "app/cash_bridge/engine.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "app/cash_bridge/money.h"

namespace quillon::cash_bridge {
namespace {

using std::chrono::days;

unsigned day_of_month(time::CalendarDay day) { return static_cast<unsigned>(std::chrono::year_month_day{day}.day()); }
unsigned month_of(time::CalendarDay day) { return static_cast<unsigned>(std::chrono::year_month_day{day}.month()); }

// The item's amount in the week from `start` to `end`, 0 when it is not due.
std::int64_t recurring_amount(const RecurringItem& item, time::CalendarDay start, time::CalendarDay end) {
  // A weekly item is due in full in each week, whatever the dates.
  if (std::holds_alternative<WeeklyCadence>(item.cadence)) return item.amount_kopecks;
  if (const auto* spread = std::get_if<MonthlySpreadCadence>(&item.cadence)) {
    // A divisor of practically zero yields 0, which the forecast skips like an item that is not
    // due, instead of dividing into infinity.
    if (std::fabs(spread->weeks_per_month) < std::numeric_limits<double>::epsilon()) return 0;
    // The monthly amount is shared evenly: 400000 kopecks at 4.0 weeks per month gives 100000 in
    // each week.
    return round_to_int64(static_cast<double>(item.amount_kopecks) / spread->weeks_per_month);
  }
  const auto day = std::get<MonthlyOnDayCadence>(item.cadence).day_of_month;
  // Seven consecutive dates never repeat a day of the month, so the first match is the only one.
  // Walking the dates also handles a week that crosses into the next month.
  for (auto date = start; date <= end; date += days{1}) {
    if (day_of_month(date) == day) return item.amount_kopecks;
  }
  return 0;
}

// The first entry for the week wins and later duplicates are ignored, unlike early withdrawals,
// which are summed. The pointer refers into `payouts` and lives only as long as that vector is
// unchanged.
const WbWeekPayout* payout_of_week(const std::vector<WbWeekPayout>& payouts, std::uint32_t week) {
  for (const auto& payout : payouts) {
    if (payout.week_index == week) return &payout;
  }
  return nullptr;
}

// The lower bound of a band belongs to it. With buffer 100 and cushion 150, a closing of 99 is
// red, 100 is yellow and 150 is green.
CashBand band_of(std::int64_t closing, std::int64_t buffer, std::int64_t cushion) {
  if (closing < buffer) return CashBand::red;
  if (closing < cushion) return CashBand::yellow;
  return CashBand::green;
}

}  // namespace

std::int64_t apply_bps(std::int64_t amount, std::int64_t bps) {
  // Two 64-bit factors always fit a 128-bit product, so only the final result has to be checked
  // against the 64-bit limits.
  const __int128 product = static_cast<__int128>(amount) * bps;
  // Division truncates toward zero, so half the divisor is added with the product's own sign. For
  // 150 at 250 bps, 37500 + 5000 = 42500 gives 4; for -150 it gives -4.
  const __int128 rounded = product >= 0 ? (product + 5000) / 10000 : (product - 5000) / 10000;
  if (rounded > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (rounded < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

std::string fee_percent_text(std::int64_t bps) {
  const std::int64_t whole = bps / 100;
  const std::int64_t rest = bps % 100;
  if (rest == 0) return fmt::format("{}%", whole);
  // A remainder in whole tens needs one decimal: 250 leaves 50 and prints "2,5%". Otherwise two
  // digits are kept, so that 205 prints "2,05%" and not "2,5%".
  if (rest % 10 == 0) return fmt::format("{},{}%", whole, rest / 10);
  return fmt::format("{},{:02}%", whole, rest);
}

std::string week_label(time::CalendarDay start, time::CalendarDay end) {
  if (month_of(start) == month_of(end)) {
    return fmt::format("{:02}\u2013{:02}.{:02}", day_of_month(start), day_of_month(end), month_of(end));
  }
  return fmt::format("{:02}.{:02}\u2013{:02}.{:02}", day_of_month(start), month_of(start), day_of_month(end),
                     month_of(end));
}

std::vector<CashBridgeWeek> forecast_cash_bridge_weeks(const CashBridgeInput& input) {
  const std::int64_t buffer = input.buffer_kopecks;
  const std::int64_t cushion = saturating_add(buffer, input.reserve_kopecks);
  const std::int64_t goal = saturating_add(cushion, input.personal_goal_kopecks);
  std::vector<CashBridgeWeek> weeks;
  weeks.reserve(input.horizon_weeks);
  std::int64_t opening = input.opening_kopecks;
  for (std::uint32_t i = 1; i <= input.horizon_weeks; ++i) {
    CashBridgeWeek week;
    week.week_index = i;
    // Widened before the subtraction so the offset is computed in signed 64-bit. Week 1 starts on
    // the anchor itself and week 3 starts 14 days later.
    week.week_start = input.anchor_date + days{7 * (static_cast<std::int64_t>(i) - 1)};
    week.week_end = week.week_start + days{6};
    const WbWeekPayout* payout = payout_of_week(input.wb_payouts, i);
    week.wb_payout_kopecks = payout ? payout->amount_kopecks : 0;
    // A week without an entry still gets a payout line, with amount 0 and source "manual".
    week.wb_payout_source = payout ? payout->source : "manual";
    week.by_line.push_back({week.wb_payout_source == "assumption" ? "Продажи ВБ (допущение)" : "Выплата ВБ",
                            week.wb_payout_kopecks, std::nullopt, false});
    std::int64_t inflow = week.wb_payout_kopecks;
    std::int64_t outflow = 0;
    std::int64_t withdrawn = 0;
    for (const auto& withdrawal : input.accelerated_withdrawals) {
      if (withdrawal.week_index == i) withdrawn = saturating_add(withdrawn, withdrawal.amount_kopecks);
    }
    if (withdrawn != 0) {
      week.by_line.push_back({"Досрочный вывод ВБ", withdrawn, std::nullopt, false});
      inflow = saturating_add(inflow, withdrawn);
      // The fee is taken on the week's summed withdrawals, so it is rounded once and not per
      // withdrawal.
      const std::int64_t fee = input.accelerated_fee_bps == 0 ? 0 : apply_bps(withdrawn, input.accelerated_fee_bps);
      if (fee != 0) {
        week.by_line.push_back(
            {"Комиссия за вывод " + fee_percent_text(input.accelerated_fee_bps), saturating_sub(0, fee), std::nullopt, false});
        // Plain assignment is enough because nothing has been added to `outflow` yet; a step
        // inserted above that adds to it would need a sum here.
        outflow = fee;
      }
    }
    for (const auto& item : input.recurring_items) {
      const std::int64_t amount = recurring_amount(item, week.week_start, week.week_end);
      if (amount == 0) continue;
      // Subtracting from 0 with saturation negates even the lowest 64-bit value, whose plain
      // negation would overflow.
      week.by_line.push_back({item.label, saturating_sub(0, amount), item.expense_class, false});
      outflow = saturating_add(outflow, amount);
    }
    for (const auto& item : input.planned_items) {
      // Both ends are inclusive and neighbouring weeks do not overlap, so a dated item lands in at
      // most one week. One dated outside the horizon lands in none.
      if (item.due_date < week.week_start || item.due_date > week.week_end || item.amount_kopecks == 0) continue;
      week.by_line.push_back({item.label, saturating_sub(0, item.amount_kopecks), std::nullopt, item.is_shock});
      outflow = saturating_add(outflow, item.amount_kopecks);
    }
    week.week_label = week_label(week.week_start, week.week_end);
    week.opening_kopecks = opening;
    week.inflow_total_kopecks = inflow;
    week.outflow_total_kopecks = outflow;
    week.net_kopecks = saturating_sub(inflow, outflow);
    week.closing_kopecks = saturating_add(opening, week.net_kopecks);
    week.band = band_of(week.closing_kopecks, buffer, cushion);
    week.surplus_over_buffer_kopecks = saturating_sub(week.closing_kopecks, buffer);
    week.surplus_over_cushion_kopecks = saturating_sub(week.closing_kopecks, cushion);
    week.surplus_over_goal_kopecks = saturating_sub(week.closing_kopecks, goal);
    opening = week.closing_kopecks;
    weeks.push_back(std::move(week));
  }
  return weeks;
}

CashBridgeSummary summarize_cash_bridge_weeks(const std::vector<CashBridgeWeek>& weeks, std::int64_t buffer_kopecks,
                                              std::int64_t cushion_kopecks, std::int64_t goal_kopecks) {
  CashBridgeSummary summary;
  summary.goal_kopecks = goal_kopecks;
  for (const auto& week : weeks) {
    const std::int64_t closing = week.closing_kopecks;
    // The optional doubles as a "not found yet" flag, so the earliest matching week is kept.
    if (!summary.first_below_buffer_week && closing < buffer_kopecks) summary.first_below_buffer_week = week.week_index;
    if (!summary.first_below_cushion_week && closing < cushion_kopecks) summary.first_below_cushion_week = week.week_index;
    if (closing >= cushion_kopecks) summary.peak_weeks.push_back(week.week_index);
    // The unset week forces the first row in; otherwise the initial 0 would hide a minimum above
    // zero. The strict comparison keeps the earliest week on a tie.
    if (!summary.min_closing_week || closing < summary.min_closing_kopecks) {
      summary.min_closing_kopecks = closing;
      summary.min_closing_week = week.week_index;
    }
    if (!summary.goal_reached_week && closing >= goal_kopecks) summary.goal_reached_week = week.week_index;
  }
  return summary;
}

}  // namespace quillon::cash_bridge
