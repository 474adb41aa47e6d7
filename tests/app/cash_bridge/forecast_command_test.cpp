// The forecast command and the cash-gap check built on it, on a migrated vault: scenarios and
// recurring outflows saved through their commands, ledger rows through `dds_save_transaction`, the
// clock fixed on Thursday 2024-05-09 12:00 in Moscow.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "app/cash_bridge/alerts.h"
#include "app/cash_bridge/forecast.h"
#include "core/json/json.h"
#include "core/time/clock.h"
#include "core/time/fake_clock.h"
#include "tests/app/commands/command_test_support.h"
#include "tests/app/support/recording_event_sink.h"

namespace quillon::cash_bridge {
namespace {

using namespace std::chrono;

// Warnings are compared as whole lists, so this text must match the forecast's wording to the
// letter.
constexpr std::string_view missing_payouts =
    "Выплаты ВБ не заданы — используется допущение по продажам. Нажмите «Подтянуть выплаты ВБ» для авто-подсказки "
    "из баланса.";

// Gives the tests two ways in: `ok` and `refused` go through the command layer and see JSON, while
// `forecast` calls the function directly and sees the typed result. Both read the same state, so
// what a command saves is what the forecast finds.
class CashBridgeForecast : public app::test::CommandTest {
 protected:
  // Returns the command's answer, which is the scenario's id as text; callers compare it with "1"
  // or parse it.
  std::string save(const CashBridgeScenarioRow& scenario) {
    return ok("cash_bridge_save_scenario", R"({"scenario":)" + json::write(scenario).value() + "}");
  }
  // R1–R3: rent on the 15th, weekly wages, advertising spread over the month.
  void save_recurring_outflows() {
    // The order of the three saves matters: wages become recurring item 2 and advertising item 3,
    // and the overrides in later tests name them by those ids.
    ok("cash_bridge_save_recurring",
       R"({"recurring":{"label":"Аренда склада","amount_kopecks":400000,"cadence":"monthly_on_day",)"
       R"("day_of_month":15,"expense_class":"fixed"}})");
    ok("cash_bridge_save_recurring",
       R"({"recurring":{"label":"Зарплата","amount_kopecks":150000,"cadence":"weekly","expense_class":"fixed"}})");
    // No expense class is sent here; the forecast later reports the default, "floating_mandatory".
    // No divisor is sent either, and 100000 comes out as 23095 a week, as with 4.33.
    ok("cash_bridge_save_recurring",
       R"({"recurring":{"label":"Реклама","amount_kopecks":100000,"cadence":"monthly_spread"}})");
  }
  // `fields` is pasted as raw JSON members after the direction, so it needs its own quotes and
  // commas. Doubled braces are how fmt writes a literal brace.
  void save_expense(std::string_view fields) {
    ok("dds_save_transaction", fmt::format(R"({{"tx":{{"direction":"expense",{}}}}})", fields));
  }
  // An empty id leaves the choice of scenario to the forecast. A failure is recorded and an empty
  // result returned, so the helper itself does not stop the test; the error is read only when the
  // check fails, because the macro evaluates the streamed text only then.
  CashBridgeResult forecast(std::optional<std::int64_t> id = std::nullopt, std::optional<double> stress = std::nullopt) {
    auto result = compute_cash_bridge(id, stress, state());
    EXPECT_TRUE(result.has_value()) << result.error();
    return result.value_or(CashBridgeResult{});
  }

  // 09:00 UTC with an offset of three hours is noon in Moscow. This member must stay above
  // `in_use_`, which refers to it: members are built in order of declaration and destroyed in
  // reverse.
  time::FakeClock clock_{sys_days{2024y / May / 9} + 9h, hours{3}};
  time::ScopedClock in_use_{clock_};
};

// Holds the same figures as the engine's worked month, but with payouts, planned outflows and
// withdrawals as JSON text. Its recurring outflows live in their own table, so a test that expects
// the full month must call save_recurring_outflows as well.
CashBridgeScenarioRow may_scenario() {
  CashBridgeScenarioRow may;
  may.name = "Май";
  may.horizon_weeks = 4;
  may.anchor_date = "2024-05-06";
  may.opening_balance_override_kopecks = 1000000;
  may.buffer_kopecks = 500000;
  may.reserve_kopecks = 200000;
  may.personal_goal_kopecks = 300000;
  may.wb_payouts_json =
      R"([{"week_index":1,"amount_kopecks":300000,"source":"accrued"},)"
      R"({"week_index":2,"amount_kopecks":200000,"source":"assumption"},)"
      R"({"week_index":4,"amount_kopecks":100000,"source":"manual"}])";
  may.planned_outflows_json = R"([{"label":"Закупка","amount_kopecks":500000,"due_date":"2024-05-22","is_shock":true}])";
  may.accelerated_withdrawals_json = R"([{"week_index":3,"amount_kopecks":60000},{"week_index":3,"amount_kopecks":40000}])";
  return may;
}

std::vector<std::int64_t> closings(const CashBridgeResult& result) {
  std::vector<std::int64_t> closing;
  for (const auto& week : result.weeks) closing.push_back(week.closing_kopecks);
  return closing;
}

std::vector<CashBand> bands(const CashBridgeResult& result) {
  std::vector<CashBand> band;
  for (const auto& week : result.weeks) band.push_back(week.band);
  return band;
}

// Reduces a week to label and amount in their given order; class and shock flag are left out and
// checked through the JSON answer instead.
std::vector<std::pair<std::string, std::int64_t>> lines(const CashBridgeWeek& week) {
  std::vector<std::pair<std::string, std::int64_t>> lines;
  for (const auto& line : week.by_line) lines.emplace_back(line.label, line.amount_kopecks);
  return lines;
}

// Follows one scenario from saved row to JSON answer. The head and the tail of the text are
// matched exactly to fix member names and order, and the typed result then covers the weeks
// between them.
TEST_F(CashBridgeForecast, AWorkedMonthAnswersItsWeeksSummaryAndFreshness) {
  save_recurring_outflows();
  ASSERT_EQ(save(may_scenario()), "1");
  const std::string answer = ok("compute_cash_bridge", R"({"scenarioId":1})");
  // A find result of 0 means that the answer starts with this text, not merely contains it.
  EXPECT_EQ(answer.find(R"({"scenario_id":1,"scenario_name":"Май","anchor_date":"2024-05-06","horizon_weeks":4,)"
                        R"("opening_balance_kopecks":1000000,"buffer_kopecks":500000,"reserve_kopecks":200000,)"
                        R"("cushion_kopecks":700000,"weeks":[{"week_index":1,"week_start":"2024-05-06",)"
                        R"("week_end":"2024-05-12","week_label":"06–12.05","opening_kopecks":1000000,)"
                        R"("wb_payout_kopecks":300000,"wb_payout_source":"accrued","inflow_total_kopecks":300000,)"
                        R"("outflow_total_kopecks":173095,"net_kopecks":126905,"closing_kopecks":1126905,)"
                        R"("band":"green","surplus_over_buffer_kopecks":626905,"surplus_over_cushion_kopecks":426905,)"
                        R"("surplus_over_goal_kopecks":126905,"by_line":[{"label":"Выплата ВБ","amount_kopecks":300000,)"
                        R"("expense_class":null,"is_shock":false},{"label":"Зарплата","amount_kopecks":-150000,)"
                        R"("expense_class":"fixed","is_shock":false},{"label":"Реклама","amount_kopecks":-23095,)"
                        R"("expense_class":"floating_mandatory","is_shock":false}]},)"),
            0u)
      << answer;
  EXPECT_NE(answer.find(R"({"label":"Закупка","amount_kopecks":-500000,"expense_class":null,"is_shock":true})"),
            std::string::npos);
  // The goal of 1000000 is the sum of buffer, reserve and personal goal: 500000 + 200000 + 300000.
  // The ledger holds no rows in this test, so dds_empty is true and both dates are null.
  const std::string tail =
      R"("first_below_buffer_week":3,"first_below_cushion_week":3,"peak_weeks":[1,2],"min_closing_kopecks":105120,)"
      R"("min_closing_week":4,"wb_payouts":[{"week_index":1,"amount_kopecks":300000,"source":"accrued"},)"
      R"({"week_index":2,"amount_kopecks":200000,"source":"assumption"},)"
      R"({"week_index":4,"amount_kopecks":100000,"source":"manual"}],"goal_kopecks":1000000,)"
      R"("personal_goal_kopecks":300000,"goal_reached_week":1,"loan":null,)"
      R"("data_freshness":{"dds_empty":true,"last_bank_import":null,"last_wb_sync":null},"warnings":[]})";
  // Taking the smaller size keeps the subtraction from wrapping around when the answer is shorter
  // than the tail; the comparison then fails with both texts shown.
  EXPECT_EQ(answer.substr(answer.size() - std::min(answer.size(), tail.size())), tail);

  const auto result = forecast(1);
  EXPECT_EQ(closings(result), (std::vector<std::int64_t>{1126905, 753810, 178215, 105120}));
  EXPECT_EQ(bands(result), (std::vector{CashBand::green, CashBand::green, CashBand::red, CashBand::red}));
  EXPECT_EQ(lines(result.weeks[2]),
            (std::vector<std::pair<std::string, std::int64_t>>{{"Выплата ВБ", 0}, {"Досрочный вывод ВБ", 100000},
                                                               {"Комиссия за вывод 2,5%", -2500}, {"Зарплата", -150000},
                                                               {"Реклама", -23095}, {"Закупка", -500000}}));

  // Stress lowers only the assumed payout of week 2.
  const auto stressed = forecast(1, 50);
  // Half of 200000 is lost in week 2, and since a closing carries into the next opening, weeks 2
  // to 4 each end 100000 lower: 753810 becomes 653810. That lies between the buffer of 500000 and
  // the cushion of 700000, hence yellow and no longer a peak.
  EXPECT_EQ(closings(stressed), (std::vector<std::int64_t>{1126905, 653810, 78215, 5120}));
  EXPECT_EQ(stressed.weeks[1].band, CashBand::yellow);
  EXPECT_EQ(stressed.first_below_cushion_week, 2u);
  EXPECT_EQ(stressed.peak_weeks, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(stressed.wb_payouts,
            (std::vector<WbWeekPayout>{{1, 300000, "accrued"}, {2, 100000, "assumption"}, {4, 100000, "manual"}}));
  // A stress of zero or below changes nothing; a negative one must not raise the payouts.
  for (const double stress : {0.0, -10.0}) EXPECT_EQ(closings(forecast(1, stress)), closings(result)) << stress;
  // Stress above 100% counts as 100%, so the assumed payout falls to zero and not below it.
  EXPECT_EQ(forecast(1, 150).wb_payouts[1].amount_kopecks, 0);
}

// Puts the inputs together that the worked month leaves out: sales assumptions in place of
// payouts, overrides, a pending ledger payment and a loan. The scenario is found without an id.
TEST_F(CashBridgeForecast, TheNewestScenarioWithOverridesPendingPaymentsAndALoan) {
  save_recurring_outflows();
  save(may_scenario());
  CashBridgeScenarioRow stress;
  stress.name = "Стресс";
  // The time part is dropped. 8 May is a Wednesday, and the weeks start on the anchor's own
  // weekday: 8–14 May, not Monday to Sunday.
  stress.anchor_date = "2024-05-08T10:00";
  stress.horizon_weeks = 3;
  stress.opening_balance_override_kopecks = 200000;
  stress.buffer_kopecks = 100000;
  stress.sales_assumption_kopecks_per_week = 100000;
  // Wages are switched off and so vanish from the lines; advertising becomes 43300 / 4.33 = 10000
  // a week.
  stress.recurring_overrides_json = R"([{"recurring_id":2,"active":false},{"recurring_id":3,"amount_kopecks":43300}])";
  // The second extra payment falls in week 9 of a three-week horizon and must stay out of the
  // totals: total_extra_paid is 20000, not 25000.
  stress.loan_json = R"({"debt_start_kopecks":100000,"weekly_rate_bps":100,"regular_payment_kopecks":30000,)"
                     R"("extra_payments":[{"week_index":2,"amount_kopecks":20000},{"week_index":9,"amount_kopecks":5000}]})";
  // The clock stands still by itself, so without this step both scenarios would be saved at the
  // same instant and neither would be the newer one.
  clock_.advance(minutes{1});
  save(stress);
  // 1500.125 roubles are 150012.5 kopecks, which round to 150013. The expected date, not the
  // payment date, places the payment in the week of 15–21 May, and a blank description is replaced
  // by "Плановый платёж".
  save_expense(R"("date":"2024-05-09","amount":1500.125,"payment_status":"pending","expected_date":"2024-05-20",)"
               R"("description":"   ")");
  // This one has the status "planned", not "pending", and must not appear in the first week
  // although its expected date falls there.
  save_expense(R"("date":"2024-05-09","amount":700,"payment_status":"planned","expected_date":"2024-05-10")");

  const auto result = forecast(std::nullopt, 20);
  EXPECT_EQ(result.scenario_name, "Стресс");
  EXPECT_EQ(result.anchor_date, "2024-05-08");
  EXPECT_EQ(result.warnings, (std::vector<std::string>{std::string(missing_payouts)}));
  // With no payout list, each week takes the assumed 100000, lowered here by the stress of 20% to
  // 80000.
  EXPECT_EQ(result.wb_payouts, (std::vector<WbWeekPayout>{{1, 80000, "assumption"}, {2, 80000, "assumption"},
                                                          {3, 80000, "assumption"}}));
  EXPECT_FALSE(result.data_freshness.dds_empty);
  using Lines = std::vector<std::pair<std::string, std::int64_t>>;
  const struct {
    std::string label;
    std::int64_t opening, inflow, outflow, closing;
    CashBand band;
    Lines lines;
  } expected[] = {
      {"08–14.05", 200000, 80000, 10000, 270000, CashBand::green,
       {{"Продажи ВБ (допущение)", 80000}, {"Реклама", -10000}}},
      {"15–21.05", 270000, 80000, 580013, -230013, CashBand::red,
       {{"Продажи ВБ (допущение)", 80000}, {"Аренда склада", -400000}, {"Реклама", -10000},
        {"Плановый платёж", -150013}, {"Досрочное гашение кредита", -20000}}},
      {"22–28.05", -230013, 80000, 10000, -160013, CashBand::red,
       {{"Продажи ВБ (допущение)", 80000}, {"Реклама", -10000}}},
  };
  ASSERT_EQ(result.weeks.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& week = result.weeks[i];
    EXPECT_EQ(week.week_label, expected[i].label);
    EXPECT_EQ(week.opening_kopecks, expected[i].opening) << i;
    EXPECT_EQ(week.inflow_total_kopecks, expected[i].inflow) << i;
    EXPECT_EQ(week.outflow_total_kopecks, expected[i].outflow) << i;
    EXPECT_EQ(week.closing_kopecks, expected[i].closing) << i;
    EXPECT_EQ(week.band, expected[i].band) << i;
    EXPECT_EQ(lines(week), expected[i].lines) << i;
  }
  EXPECT_EQ(result.first_below_buffer_week, 2u);
  EXPECT_EQ(result.peak_weeks, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(result.min_closing_kopecks, -230013);
  EXPECT_EQ(result.min_closing_week, 2u);
  EXPECT_EQ(result.goal_reached_week, 1u);
  const std::string answer = ok("compute_cash_bridge", R"({"stressPct":20})");
  // Interest is 1% of the opening debt each week: 100000 + 1000 - 30000 = 71000, then 71000 + 710
  // - 30000 - 20000 = 21710. The last regular payment shrinks to what is owed, 21710 + 217 =
  // 21927, so the debt ends at zero and not below.
  EXPECT_NE(answer.find(
                R"("loan":{"weeks":[{"week_index":1,"opening_debt":100000,"interest":1000,"regular_payment":30000,)"
                R"("extra_payment":0,"closing_debt":71000},{"week_index":2,"opening_debt":71000,"interest":710,)"
                R"("regular_payment":30000,"extra_payment":20000,"closing_debt":21710},{"week_index":3,)"
                R"("opening_debt":21710,"interest":217,"regular_payment":21927,"extra_payment":0,"closing_debt":0}],)"
                R"("payoff_week":3,"total_interest":1927,"total_extra_paid":20000},)"),
            std::string::npos)
      << answer;
}

// With no saved scenario the answer carries id 0, eight weeks and the Monday of the current week
// as anchor. The opening balance comes from the ledger: 1234.56 roubles become 123456 kopecks.
TEST_F(CashBridgeForecast, WithoutAScenarioTheBuiltInOneForecastsTheLedgerBalance) {
  ok("dds_save_transaction", R"({"tx":{"date":"2024-05-01","direction":"income","amount":1234.56,"account_id":1}})");
  const auto result = forecast();
  EXPECT_EQ(result.scenario_id, 0);
  EXPECT_EQ(result.scenario_name, "Базовый");
  EXPECT_EQ(result.anchor_date, "2024-05-06");
  EXPECT_EQ(result.horizon_weeks, 8u);
  EXPECT_EQ(result.opening_balance_kopecks, 123456);
  EXPECT_EQ(result.warnings, (std::vector<std::string>{std::string(missing_payouts)}));
  ASSERT_EQ(result.weeks.size(), 8u);
  for (const auto& week : result.weeks) {
    // Even a zero sales assumption keeps its line, so a week is not left without one.
    EXPECT_EQ(lines(week), (std::vector<std::pair<std::string, std::int64_t>>{{"Продажи ВБ (допущение)", 0}}));
  }
  EXPECT_EQ(result.data_freshness.last_bank_import, std::nullopt);
  // The newest import is taken by creation time and the source prefix matches in either letter
  // case, so "IMPORT_csv" of 3 May wins. Seller 2 has later rows in both tables, which must not
  // leak into seller 1's dates.
  run("INSERT INTO dds_transactions (seller_id, date, direction, amount, source, created_at) VALUES "
      "(1, '2024-05-02', 'expense', 1, 'IMPORT_csv', '2024-05-03 10:00:00'), "
      "(1, '2024-05-02', 'expense', 1, 'import_xlsx', '2024-05-02 10:00:00'), "
      "(2, '2024-05-02', 'expense', 1, 'import_csv', '2024-05-04 10:00:00');"
      "INSERT INTO financial_reports (rrd_id, seller_id, rr_dt) VALUES (1, 1, '2024-05-05'), (2, 1, '2024-05-01'), "
      "(3, 2, '2024-06-01')");
  EXPECT_NE(ok("compute_cash_bridge").find(R"("data_freshness":{"dds_empty":false,)"
                                           R"("last_bank_import":"2024-05-03 10:00:00","last_wb_sync":"2024-05-05"})"),
            std::string::npos);
  // An explicit null must behave like a missing argument, and an unknown id is refused instead of
  // falling back to the built-in scenario.
  EXPECT_EQ(ok("compute_cash_bridge", R"({"scenarioId":null,"stressPct":null})"), ok("compute_cash_bridge"));
  EXPECT_EQ(refused("compute_cash_bridge", R"({"scenarioId":42})"), "Сценарий 42 не найден");
  EXPECT_EQ(refused("compute_cash_bridge", R"({"scenarioId":"1"})"),
            R"(invalid args `scenarioId` for command `compute_cash_bridge`: invalid type: string "1", expected i64)");
}

// Out-of-range values are replaced, not refused. The horizon is held to 1–26 weeks, so -3 gives 1
// and 1000 gives 26. An anchor that does not begin with a full YYYY-MM-DD date, such as
// "2024-5-8", gives way to the Monday of the current week, 6 May.
TEST_F(CashBridgeForecast, TheScenariosHorizonAnchorAndFeeAreHeldToWhatTheEngineTakes) {
  const struct {
    std::int64_t horizon;
    std::string anchor;
    std::uint32_t weeks;
    std::string used_anchor;
  } cases[] = {
      {0, "2024-05-01", 1, "2024-05-01"}, {-3, "08.05.2024", 1, "2024-05-06"}, {27, "", 26, "2024-05-06"},
      {1000, "2024-05-08 09:00", 26, "2024-05-08"}, {26, "2024-5-8", 26, "2024-05-06"},
  };
  for (const auto& c : cases) {
    CashBridgeScenarioRow scenario;
    scenario.name = "S";
    scenario.horizon_weeks = c.horizon;
    scenario.anchor_date = c.anchor;
    // A zero fee is taken as unset and replaced by 2.5%. On 10000 that makes 250, enough for a fee
    // line, and with no recurring or planned outflows saved this line is the last of the week.
    scenario.accelerated_fee_bps = 0;
    scenario.accelerated_withdrawals_json = R"([{"week_index":1,"amount_kopecks":10000}])";
    const auto id = std::stoll(save(scenario));
    const auto result = forecast(id);
    EXPECT_EQ(result.horizon_weeks, c.weeks) << c.horizon;
    EXPECT_EQ(result.weeks.size(), c.weeks) << c.horizon;
    EXPECT_EQ(result.anchor_date, c.used_anchor) << c.anchor;
    EXPECT_EQ(result.weeks[0].by_line.back().label, "Комиссия за вывод 2,5%");
  }
}

// The year 2300 lies beyond 2262, where a 64-bit count of nanoseconds since 1970 runs out, so
// dates that passed through such a count would wrap to another year.
TEST_F(CashBridgeForecast, AFarAnchorPrintsItsOwnWeeks) {
  CashBridgeScenarioRow scenario;
  scenario.name = "S";
  scenario.anchor_date = "2300-05-06";
  scenario.horizon_weeks = 2;
  save(scenario);
  const std::string answer = ok("compute_cash_bridge", R"({"scenarioId":1})");
  for (const char* week : {R"("week_start":"2300-05-06","week_end":"2300-05-12","week_label":"06–12.05")",
                           R"("week_start":"2300-05-13","week_end":"2300-05-19","week_label":"13–19.05")"}) {
    EXPECT_NE(answer.find(week), std::string::npos) << week << "\n" << answer;
  }
}

TEST_F(CashBridgeForecast, DocumentsThatDoNotReadCountAsAbsent) {
  save_recurring_outflows();
  CashBridgeScenarioRow plain = may_scenario();
  plain.wb_payouts_json.reset();
  const auto id = std::stoll(save(plain));
  const auto reference = forecast(id);
  // Fixes the reference first: with the payout list absent, the forecast must carry the
  // missing-payouts warning, or the comparisons below would prove little.
  ASSERT_EQ(reference.warnings, (std::vector<std::string>{std::string(missing_payouts)}));
  // Each text must have the same effect as no list at all. "[]" reads as a valid but empty list,
  // and it too brings back the assumption and its warning.
  for (const char* payouts : {"not json", "[]", R"([{"week_index":-1,"amount_kopecks":5,"source":"manual"}])",
                              R"([{"week_index":1,"amount_kopecks":5,"source":"later"}])",
                              R"([{"week_index":1,"amount_kopecks":5,"source":"manual","source":"manual"}])",
                              R"([{"week_index":4294967296,"amount_kopecks":5,"source":"manual"}])"}) {
    CashBridgeScenarioRow scenario = plain;
    // With the id set, the save rewrites the same row, so each round of the loop replaces the
    // previous documents.
    scenario.id = id;
    scenario.wb_payouts_json = payouts;
    // An empty loan object reads as a loan with zero debt, and the answer must then hold no loan
    // at all.
    scenario.loan_json = "{}";
    scenario.recurring_overrides_json = R"([{"recurring_id":2,"active":false},{"recurring_id":2,"amount_kopecks":1}])";
    save(scenario);
    const auto result = forecast(id);
    EXPECT_EQ(result.wb_payouts, reference.wb_payouts) << payouts;
    EXPECT_EQ(result.warnings, reference.warnings) << payouts;
    EXPECT_FALSE(result.loan.has_value()) << payouts;
    // The later override of wages keeps them active at one kopeck a week.
    const CashBridgeLine& wages = result.weeks[0].by_line[1];
    EXPECT_EQ(std::tie(wages.label, wages.amount_kopecks), std::make_tuple("Зарплата", -1)) << payouts;
  }
}

// Buffer plus reserve would pass the largest 64-bit value by one, and the opening plus the payout
// would fall below the smallest. Both must stop at the limit, since a wrapped sum would change
// sign and turn a deep shortfall into a surplus.
TEST_F(CashBridgeForecast, LevelsAtTheLimitSaturateInsteadOfOverflowing) {
  CashBridgeScenarioRow scenario;
  scenario.name = "S";
  scenario.anchor_date = "2024-05-06";
  scenario.buffer_kopecks = std::numeric_limits<std::int64_t>::max();
  scenario.reserve_kopecks = 1;
  scenario.personal_goal_kopecks = 1;
  scenario.opening_balance_override_kopecks = std::numeric_limits<std::int64_t>::min();
  scenario.wb_payouts_json = R"([{"week_index":1,"amount_kopecks":-9223372036854775808,"source":"assumption"}])";
  save(scenario);
  // The small stress of 0.5% makes the smallest possible payout go through the percentage
  // calculation as well.
  const auto result = forecast(1, 0.5);
  EXPECT_EQ(result.cushion_kopecks, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(result.goal_kopecks, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(result.weeks[0].closing_kopecks, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(result.weeks[0].surplus_over_buffer_kopecks, std::numeric_limits<std::int64_t>::min());
}

// Separates what the forecast can do without from what it cannot. Without the ledger it still
// answers, with a zero balance and one warning for each failed read; without the recurring
// outflows it is refused.
TEST_F(CashBridgeForecast, AFailedPendingPaymentReadIsNamedAndAFailedBalanceGivesZero) {
  run("DROP TABLE dds_transactions");
  CashBridgeScenarioRow scenario;
  scenario.name = "S";
  scenario.anchor_date = "2024-05-06";
  // A payout list is given so that the missing-payouts warning does not join the two expected
  // ones.
  scenario.wb_payouts_json = R"([{"week_index":1,"amount_kopecks":5,"source":"manual"}])";
  save(scenario);
  const auto result = forecast();
  EXPECT_EQ(result.opening_balance_kopecks, 0);
  EXPECT_EQ(result.warnings,
            (std::vector<std::string>{"Не удалось получить остаток из ДДС — задайте старт-остаток вручную.",
                                      "Не удалось получить плановые платежи из ДДС — они не учтены в прогнозе."}));
  EXPECT_TRUE(result.data_freshness.dds_empty);
  run("DROP TABLE cash_bridge_recurring");
  EXPECT_EQ(refused("compute_cash_bridge").find("Ошибка чтения регулярных: "), 0u);
}

// Adds an event sink to the forecast fixture, so a check can be judged by its counts, by the
// stored rows and by the events it sends.
class CashGapCheck : public CashBridgeForecast {
 protected:
  std::expected<CashGapAlertCounts, std::string> check() {
    return cash_bridge_check_alerts(state(), webview::AppHandle{.events = sink_});
  }
  std::vector<app::testing::RecordedEvent> events() const { return sink_->events(); }

  // Shared by the handle of each check call, so events gather over the whole test; a later
  // comparison includes the earlier ones.
  std::shared_ptr<app::testing::RecordingEventSink> sink_ = std::make_shared<app::testing::RecordingEventSink>();
};

// The source id joins scenario, anchor and week, "1:2024-05-06:w3", and a second check that
// arrives at the same id stores nothing and sends no event. The gap is 500000 - 178215 = 321785
// kopecks. The message shows whole roubles with the kopecks cut off, 3217, while the metadata
// keeps the exact amounts.
TEST_F(CashGapCheck, TheFirstWeekBelowTheBufferIsStoredOnceAsACriticalNotification) {
  save_recurring_outflows();
  save(may_scenario());
  const auto first = check();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(std::tie(first->created, first->critical_created), std::make_tuple(1u, 1u));
  const std::vector<app::testing::RecordedEvent> announced{
      {"cash_gap_critical_alerts_created", R"({"count":1,"source":"check"})"}};
  EXPECT_EQ(events(), announced);
  EXPECT_EQ(rows("SELECT type, severity, source_table, source_id, title, body, action_url, metadata_json, created_at, "
                 "seller_id FROM notifications"),
            std::vector<std::string>{
                "cash_gap_warning|critical|cash_bridge|1:2024-05-06:w3|🔴 Прогноз кассового разрыва: неделя 3 "
                "(20–26.05)|Остаток на конец недели 1\u00A0782 ₽ опускается ниже буфера 5\u00A0000 ₽ — не хватает "
                "3\u00A0217 ₽. Нужен рычаг: вытянуть выплату ВБ раньше, урезать изъятие или сдвинуть закупку. Откройте "
                "«Кассовый мост».|/finances|{\"scenario_id\":1,\"anchor_date\":\"2024-05-06\",\"breach_week\":3,"
                "\"closing_kopecks\":178215,\"buffer_kopecks\":500000,\"gap_kopecks\":321785}|"
                "2024-05-09T09:00:00+00:00|1"});
  const auto again = check();
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(std::tie(again->created, again->critical_created), std::make_tuple(0u, 0u));
  EXPECT_EQ(events(), announced);
  // Rolled forward to a new anchor, the breach is a new one.
  clock_.advance(days{7});
  // Rolling forward changes the anchor and with it the source id, so the breach is stored and
  // announced again. The second event equals the first because it carries the count of its own
  // check, not a running total.
  ok("cash_bridge_roll_forward", R"({"scenarioId":1})");
  const auto rolled = check();
  ASSERT_TRUE(rolled.has_value());
  EXPECT_EQ(rolled->critical_created, 1u);
  EXPECT_EQ(events(), (std::vector{announced[0], announced[0]}));
  EXPECT_EQ(integer("SELECT COUNT(*) FROM notifications"), 2);
}

TEST_F(CashGapCheck, NoBreachStoresNothingAndAFailedInsertIsOnlyReported) {
  CashBridgeScenarioRow calm;
  calm.name = "Calm";
  calm.anchor_date = "2024-05-06";
  // Nothing flows in or out, so the weeks close at the opening balance. A closing equal to the
  // buffer is no breach; one kopeck less, 499999 further down, is.
  calm.opening_balance_override_kopecks = 500000;
  calm.buffer_kopecks = 500000;
  save(calm);
  EXPECT_EQ(ok("cash_bridge_check_alerts"), R"({"created":0,"critical_created":0})");
  EXPECT_EQ(integer("SELECT COUNT(*) FROM notifications"), 0);

  calm.id = 1;
  calm.opening_balance_override_kopecks = 499999;
  save(calm);
  run("DROP TABLE notifications");
  ::testing::internal::CaptureStderr();
  const auto counts = check();
  // The captured text is taken before the assertion, because a failed ASSERT leaves the test at
  // once and the error output would stay captured.
  const std::string printed = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(counts.has_value());
  // A failed insert counts as nothing created and sends no event, yet the check still returns a
  // value; the failure shows up only in the error output.
  EXPECT_EQ(std::tie(counts->created, counts->critical_created), std::make_tuple(0u, 0u));
  EXPECT_EQ(printed.find("cash_gap alert insert failed: no such table: notifications"), 0u) << printed;
  EXPECT_TRUE(events().empty());
}

TEST(CashGapAlerts, TheNotificationNamesTheGapOfANegativeClosing) {
  CashBridgeResult forecast;
  forecast.scenario_id = 4;
  forecast.anchor_date = "2024-05-06";
  forecast.buffer_kopecks = 500000;
  for (std::uint32_t i = 1; i <= 4; ++i) {
    CashBridgeWeek week;
    week.week_index = i;
    week.week_label = "w" + std::to_string(i);
    // Weeks 3 and 4 both close below the buffer, and the notification must name the first.
    week.closing_kopecks = i >= 3 ? -150000 : 500000;
    forecast.weeks.push_back(week);
  }
  // The breach is read from first_below_buffer_week, not searched for in the weeks: with that
  // field empty there is no notification, although two weeks are below the buffer.
  EXPECT_FALSE(build_cash_gap_alerts(forecast, 1, "t").has_value());
  forecast.first_below_buffer_week = 3;
  const auto notification = build_cash_gap_alerts(forecast, 1, "t");
  ASSERT_TRUE(notification.has_value());
  EXPECT_EQ(notification->source_id, "4:2024-05-06:w3");
  EXPECT_EQ(notification->title, "🔴 Прогноз кассового разрыва: неделя 3 (w3)");
  // A negative closing adds to the gap: 500000 - (-150000) = 650000. The metadata writes a plain
  // hyphen as JSON requires, while the body uses the typographic minus sign and no-break spaces.
  EXPECT_EQ(notification->metadata_json, R"({"scenario_id":4,"anchor_date":"2024-05-06","breach_week":3,)"
                                         R"("closing_kopecks":-150000,"buffer_kopecks":500000,"gap_kopecks":650000})");
  EXPECT_EQ(notification->body.find("Остаток на конец недели −1\u00A0500 ₽ опускается ниже буфера 5\u00A0000 ₽ — не "
                                    "хватает 6\u00A0500 ₽."),
            0u);
}

}  // namespace
}  // namespace quillon::cash_bridge
