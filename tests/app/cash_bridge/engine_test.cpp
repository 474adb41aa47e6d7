// The weekly forecast engine on its own: a worked month of payouts, withdrawals, recurring and
// planned outflows, then the fee text, week label, rounding and band rules as tables.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/cash_bridge/engine.h"

namespace quillon::cash_bridge {
namespace {

using namespace std::chrono;

// The anchor is a Monday, so the four weeks run from Monday to Sunday, 6 May to 2 June. The fee is
// left at its default, which the expected fee line shows to be 2.5%.
CashBridgeInput worked_may() {
  CashBridgeInput input;
  input.wb_payouts = {{1, 300000, "accrued"}, {2, 200000, "assumption"}, {4, 100000, "manual"}};
  input.recurring_items = {
      {"Аренда склада", MonthlyOnDayCadence{15}, 400000, ExpenseClass::fixed},
      {"Зарплата", WeeklyCadence{}, 150000, ExpenseClass::fixed},
      {"Реклама", MonthlySpreadCadence{4.33}, 100000, ExpenseClass::floating_mandatory},
  };
  // 22 May falls in the third week, 20–26 May.
  input.planned_items = {{"Закупка", 500000, sys_days{2024y / May / 22}, true}};
  // Two withdrawals in the same week must come out as one line of 100000 with one fee of 2500.
  input.accelerated_withdrawals = {{3, 60000}, {3, 40000}};
  input.opening_kopecks = 1000000;
  input.buffer_kopecks = 500000;
  input.reserve_kopecks = 200000;
  input.personal_goal_kopecks = 300000;
  input.anchor_date = sys_days{2024y / May / 6};
  input.horizon_weeks = 4;
  return input;
}

// Closing is opening + inflow - outflow, and it becomes the next opening: 1000000 + 300000 -
// 173095 = 1126905. The spread item costs 100000 / 4.33 = 23095 a week after rounding, and rent
// appears only in the week that holds the 15th. The three surpluses are measured from 500000
// (buffer), 700000 (plus reserve) and 1000000 (plus goal).
TEST(CashBridgeEngine, AWorkedMonthRollsWeekByWeek) {
  const auto weeks = forecast_cash_bridge_weeks(worked_may());
  ASSERT_EQ(weeks.size(), 4u);
  const struct {
    const char* label;
    std::int64_t opening, inflow, outflow, closing;
    CashBand band;
    std::int64_t over_buffer, over_cushion, over_goal;
    std::vector<std::pair<std::string, std::int64_t>> lines;
  } expected[] = {
      {"06–12.05", 1000000, 300000, 173095, 1126905, CashBand::green, 626905, 426905, 126905,
       {{"Выплата ВБ", 300000}, {"Зарплата", -150000}, {"Реклама", -23095}}},
      {"13–19.05", 1126905, 200000, 573095, 753810, CashBand::green, 253810, 53810, -246190,
       {{"Продажи ВБ (допущение)", 200000}, {"Аренда склада", -400000}, {"Зарплата", -150000}, {"Реклама", -23095}}},
      {"20–26.05", 753810, 100000, 675595, 178215, CashBand::red, -321785, -521785, -821785,
       {{"Выплата ВБ", 0}, {"Досрочный вывод ВБ", 100000}, {"Комиссия за вывод 2,5%", -2500}, {"Зарплата", -150000},
        {"Реклама", -23095}, {"Закупка", -500000}}},
      {"27.05–02.06", 178215, 100000, 173095, 105120, CashBand::red, -394880, -594880, -894880,
       {{"Выплата ВБ", 100000}, {"Зарплата", -150000}, {"Реклама", -23095}}},
  };
  for (std::size_t i = 0; i < weeks.size(); ++i) {
    const auto& week = weeks[i];
    const auto& want = expected[i];
    EXPECT_EQ(week.week_label, want.label);
    EXPECT_EQ(week.opening_kopecks, want.opening) << i;
    EXPECT_EQ(week.inflow_total_kopecks, want.inflow) << i;
    EXPECT_EQ(week.outflow_total_kopecks, want.outflow) << i;
    EXPECT_EQ(week.closing_kopecks, want.closing) << i;
    EXPECT_EQ(week.band, want.band) << i;
    EXPECT_EQ(week.surplus_over_buffer_kopecks, want.over_buffer) << i;
    EXPECT_EQ(week.surplus_over_cushion_kopecks, want.over_cushion) << i;
    EXPECT_EQ(week.surplus_over_goal_kopecks, want.over_goal) << i;
    // The line order is part of the check: payout, withdrawal and its fee, recurring items in
    // input order, then planned ones.
    std::vector<std::pair<std::string, std::int64_t>> lines;
    for (const auto& line : week.by_line) lines.emplace_back(line.label, line.amount_kopecks);
    EXPECT_EQ(lines, want.lines) << i;
  }
  EXPECT_EQ(weeks[0].by_line[1].expense_class, ExpenseClass::fixed);
  EXPECT_TRUE(weeks[2].by_line.back().is_shock);
  // Week 3 has no payout in the input, yet it keeps a zero payout line and counts as "manual".
  EXPECT_EQ(weeks[2].wb_payout_source, "manual");

  // The three levels are passed in already summed: buffer, cushion and goal. Weeks 1 and 2 are the
  // peaks, closing above the 700000 cushion, and week 1 already passes the goal with 1126905.
  const auto summary = summarize_cash_bridge_weeks(weeks, 500000, 700000, 1000000);
  EXPECT_EQ(summary.first_below_buffer_week, 3u);
  EXPECT_EQ(summary.first_below_cushion_week, 3u);
  EXPECT_EQ(summary.peak_weeks, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(summary.min_closing_kopecks, 105120);
  EXPECT_EQ(summary.min_closing_week, 4u);
  EXPECT_EQ(summary.goal_reached_week, 1u);
}

TEST(CashBridgeEngine, FeeTextsLabelsAndRounding) {
  // Basis points become a percentage with a decimal comma; trailing zeros are dropped but inner
  // ones stay, so 205 gives "2,05%" and 200 gives "2%".
  for (const auto& [bps, text] : std::vector<std::pair<std::int64_t, std::string>>{
           {250, "2,5%"}, {275, "2,75%"}, {205, "2,05%"}, {200, "2%"}, {5, "0,05%"}}) {
    EXPECT_EQ(fee_percent_text(bps), text);
  }
  // The month is written once when both ends share it and twice when the week crosses into another
  // month, here also into another year.
  EXPECT_EQ(week_label(sys_days{2024y / December / 30}, sys_days{2025y / January / 5}), "30.12–05.01");
  EXPECT_EQ(week_label(sys_days{2024y / April / 29}, sys_days{2024y / May / 5}), "29.04–05.05");
  // Halves round away from zero: 199 × 25 / 10000 = 0.4975 gives 0, while 200 × 25 / 10000 = 0.5
  // gives 1 and its negative gives -1.
  EXPECT_EQ(apply_bps(199, 25), 0);
  EXPECT_EQ(apply_bps(200, 25), 1);
  EXPECT_EQ(apply_bps(-200, 25), -1);
  // 20000 basis points double the amount, which no longer fits, so the result stops at the largest
  // value.
  EXPECT_EQ(apply_bps(std::numeric_limits<std::int64_t>::max(), 20000), std::numeric_limits<std::int64_t>::max());

  CashBridgeInput input;
  input.anchor_date = sys_days{2024y / May / 6};
  input.horizon_weeks = 1;
  input.accelerated_withdrawals = {{1, 199}};
  // The fee on 199 rounds to zero, and a zero fee gets no line.
  input.accelerated_fee_bps = 25;
  // A spread over zero weeks must drop the item instead of dividing by zero.
  input.recurring_items = {{"Ноль", MonthlySpreadCadence{0}, 100000, ExpenseClass::fixed}};
  EXPECT_EQ(forecast_cash_bridge_weeks(input)[0].by_line.size(), 2u);  // payout and withdrawal only
}

// With a reserve of 1 the closing of 1000 meets the buffer but not the cushion of 1001, hence
// yellow. With no reserve the two levels coincide, and meeting both is green.
TEST(CashBridgeEngine, AClosingAtTheBufferIsYellowOnlyWithAReserve) {
  CashBridgeInput input;
  input.anchor_date = sys_days{2024y / May / 6};
  input.horizon_weeks = 1;
  input.opening_kopecks = 1000;
  input.buffer_kopecks = 1000;
  input.reserve_kopecks = 1;
  EXPECT_EQ(forecast_cash_bridge_weeks(input)[0].band, CashBand::yellow);
  input.reserve_kopecks = 0;
  EXPECT_EQ(forecast_cash_bridge_weeks(input)[0].band, CashBand::green);
  input.horizon_weeks = 0;
  EXPECT_TRUE(forecast_cash_bridge_weeks(input).empty());
}

// Negating the smallest 64-bit value or adding two of them overflows a signed integer, which is
// undefined behaviour in C++, so sums, sign changes and surpluses must stop at the limits.
TEST(CashBridgeEngine, AmountsAtTheLimitsSaturate) {
  constexpr std::int64_t max64 = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t min64 = std::numeric_limits<std::int64_t>::min();
  CashBridgeInput input;
  input.anchor_date = sys_days{2024y / May / 6};
  input.horizon_weeks = 2;
  input.opening_kopecks = min64;
  input.buffer_kopecks = max64;
  input.reserve_kopecks = 1;
  input.personal_goal_kopecks = max64;
  input.wb_payouts = {{1, min64, "manual"}, {2, max64, "manual"}};
  input.accelerated_withdrawals = {{1, min64}, {1, min64}, {2, max64}};
  input.accelerated_fee_bps = max64;
  // Dividing the largest amount by 1e-300 gives infinity as a double, which has to be held to the
  // 64-bit range before it becomes an integer.
  input.recurring_items = {{"Всё", WeeklyCadence{}, min64, ExpenseClass::fixed},
                           {"Спред", MonthlySpreadCadence{1e-300}, max64, ExpenseClass::fixed}};
  input.planned_items = {{"Всё", min64, sys_days{2024y / May / 7}, false}};
  const auto weeks = forecast_cash_bridge_weeks(input);
  ASSERT_EQ(weeks.size(), 2u);
  EXPECT_EQ(weeks[0].inflow_total_kopecks, min64);
  EXPECT_EQ(weeks[0].surplus_over_goal_kopecks, min64);
  EXPECT_EQ(weeks[1].band, CashBand::red);
  const auto summary = summarize_cash_bridge_weeks(weeks, max64, max64, max64);
  EXPECT_EQ(summary.first_below_buffer_week, 1u);
}

}  // namespace
}  // namespace quillon::cash_bridge
