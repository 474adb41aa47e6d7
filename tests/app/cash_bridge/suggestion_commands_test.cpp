// The payout and reserve proposals through their commands, over ledger rows saved with
// `dds_save_transaction`, with a fixed clock in Moscow time.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/cash_bridge/reserve.h"
#include "core/time/clock.h"
#include "core/time/fake_clock.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::cash_bridge {
namespace {

using namespace std::chrono;

// Checks the weekly payout proposals and the reserve proposal against a ledger that each test
// fills itself. The fixture saves transactions through the real command, so the proposals read
// rows stored the usual way. Each command test sets its own fake clock first, because today's date
// decides which income is still ahead and which month is incomplete. The last test calls the
// reserve arithmetic directly, without a database.
class CashBridgeSuggestions : public app::test::CommandTest {
 protected:
  void save_tx(std::string_view direction, double amount, std::string_view date, std::string_view status = "paid") {
    // Doubled braces are literal JSON braces for fmt; the single pairs are the four values.
    ok("dds_save_transaction", fmt::format(R"({{"tx":{{"date":"{}","direction":"{}","amount":{},"payment_status":"{}"}}}})",
                                           date, direction, amount, status));
  }
};

// Every entry begins with a comma so that it can follow other rows; a caller that starts a list
// with it cuts the first character. A range with from above to gives an empty string.
std::string assumption_weeks(int from, int to, std::int64_t amount) {
  std::string text;
  for (int week = from; week <= to; ++week) {
    text += fmt::format(R"(,{{"week_index":{},"amount_kopecks":{},"source":"assumption"}})", week, amount);
  }
  return text;
}

TEST_F(CashBridgeSuggestions, TheBalanceIsSpreadOverTheFirstThreeWeeks) {
  time::FakeClock clock{sys_days{2024y / May / 9} + 9h, hours{3}};
  time::ScopedClock in_use{clock};
  // 1000.01 roubles are 100001 kopecks. Week 1 takes the 30000 ready for withdrawal, and the other
  // 70001 are halved, with the odd kopeck going to week 3.
  const std::string expected =
      R"([{"week_index":1,"amount_kopecks":30000,"source":"accrued"},{"week_index":2,"amount_kopecks":35000,)"
      R"("source":"accrued"},{"week_index":3,"amount_kopecks":35001,"source":"accrued"})" +
      assumption_weeks(4, 8, 0) + "]";
  EXPECT_EQ(ok("suggest_wb_payouts", R"({"currentRub":1000.01,"forWithdrawRub":300})"), expected);
  // An unknown scenario id gives the same eight weeks as no id at all.
  EXPECT_EQ(ok("suggest_wb_payouts", R"({"currentRub":1000.01,"forWithdrawRub":300,"scenarioId":77})"), expected);
  ok("cash_bridge_save_scenario",
     R"({"scenario":{"name":"S","anchor_date":"2024-05-06","horizon_weeks":2,"sales_assumption_kopecks_per_week":5}})");
  // The withdrawable sum exceeds the balance: week 1 still gets all 30000, and the remainder stops
  // at 0 instead of going negative. The horizon of 2 cuts off the third week, and the sales
  // assumption stays unused as both weeks are accrued.
  EXPECT_EQ(ok("suggest_wb_payouts", R"({"currentRub":100,"forWithdrawRub":300,"scenarioId":1})"),
            R"([{"week_index":1,"amount_kopecks":30000,"source":"accrued"},)"
            R"({"week_index":2,"amount_kopecks":0,"source":"accrued"}])");
}

TEST_F(CashBridgeSuggestions, LedgerIncomeAfterTodayFallsIntoItsWeek) {
  time::FakeClock clock{sys_days{2024y / June / 5} + 9h, hours{3}};
  time::ScopedClock in_use{clock};
  ok("cash_bridge_save_scenario",
     R"({"scenario":{"name":"S","anchor_date":"2024-06-03","horizon_weeks":2,"sales_assumption_kopecks_per_week":7}})");
  // With no income in the ledger, both weeks fall back to the scenario's assumption of 7.
  EXPECT_EQ(ok("suggest_wb_payouts_from_dds", R"({"scenarioId":1})"),
            "[" + assumption_weeks(1, 2, 7).substr(1) + "]");
  // The amounts double from row to row, so a wrongly included row shows in the sum. Week 1 runs
  // from 3 to 9 June and week 2 to 16 June. Planned income counts; income dated today, income past
  // the horizon and expenses do not.
  save_tx("income", 100, "2024-06-07", "planned");
  save_tx("income", 200, "2024-06-10");
  save_tx("income", 400, "2024-06-05");
  save_tx("income", 800, "2024-06-17");
  save_tx("expense", 1600, "2024-06-08");
  EXPECT_EQ(ok("suggest_wb_payouts_from_dds", R"({"scenarioId":1})"),
            R"([{"week_index":1,"amount_kopecks":10000,"source":"accrued"},)"
            R"({"week_index":2,"amount_kopecks":20000,"source":"accrued"}])");
  EXPECT_EQ(refused("suggest_wb_payouts_from_dds", R"({"scenarioId":"1"})"),
            R"(invalid args `scenarioId` for command `suggest_wb_payouts_from_dds`: invalid type: string "1", expected i64)");
}

TEST_F(CashBridgeSuggestions, TheReserveIsTheSpreadOfPastPaidMonths) {
  time::FakeClock clock{sys_days{2024y / June / 15} + 9h, hours{3}};
  time::ScopedClock in_use{clock};
  save_tx("expense", 1000, "2024-03-10");
  save_tx("expense", 2000, "2024-04-10");
  // Two full months are too few, so the figures are zero and the text asks for a manual reserve.
  EXPECT_EQ(ok("cash_bridge_suggest_reserve"),
            R"({"reserve_kopecks":0,"months_analyzed":2,"median_monthly_outflow_kopecks":0,)"
            R"("heavy_monthly_outflow_kopecks":0,"basis":"Недостаточно истории расходов (2 мес.) — для калибровки )"
            R"(нужно ≥ 3 полных месяца. Задайте резерв вручную."})");
  // May completes the minimum of three months: 1000, 2000 and 4000 roubles. The current month, the
  // pending payment and the zero amount add neither sums nor months.
  save_tx("expense", 4000, "2024-05-10");
  save_tx("expense", 500, "2024-06-01");
  save_tx("expense", 9999, "2024-04-11", "pending");
  save_tx("expense", 0, "2024-02-11");
  // The median is 2000; the 75th percentile lies halfway between 2000 and 4000, at 3000. The
  // reserve is their difference, 1000 roubles.
  EXPECT_EQ(ok("cash_bridge_suggest_reserve"),
            "{\"reserve_kopecks\":100000,\"months_analyzed\":3,\"median_monthly_outflow_kopecks\":200000,"
            "\"heavy_monthly_outflow_kopecks\":300000,\"basis\":\"Из разброса расходов за 3 мес.: тяжёлый месяц ≈ "
            "3\u00A0000 ₽, обычный ≈ 2\u00A0000 ₽. Резерв = разница ≈ 1\u00A0000 ₽ — покрывает всплеск над обычным "
            "месяцем.\"}");
}

TEST(CashBridgeReserve, PercentilesInterpolateAndRoundHalfAwayFromZero) {
  // The position is the fraction times (count - 1). For 100, 200, 300, 1000 and 0.75 it is 2.25,
  // hence 300 + 0.25 * 700 = 475. An empty list gives 0.
  const struct {
    std::vector<std::int64_t> totals;
    std::int64_t typical, heavy;
  } cases[] = {
      {{100000, 200000, 400000}, 200000, 300000},
      {{100, 200, 300, 1000}, 250, 475},
      {{10, 11, 12, 13}, 12, 12},
      {{}, 0, 0},
      {{5}, 5, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percentile_interpolated(c.totals, 0.5), c.typical);
    EXPECT_EQ(percentile_interpolated(c.totals, 0.75), c.heavy);
  }
  // The months come to 10, 11, 12 and 13 kopecks, sign dropped. Both percentiles, 11.5 and 12.25,
  // round to 12 before they are subtracted, so the reserve is 0; subtracting first would leave
  // 0.75. The undated row is skipped.
  const std::vector<DdsIncomeRow> stable{
      {"2024-01-02", -0.10}, {"2024-02-02", 0.11}, {"2024-03-02", 0.12}, {"2024-04-02", 0.13}, {"not a date", 50}};
  const ReserveSuggestion suggestion = suggest_reserve(stable);
  EXPECT_EQ(suggestion.months_analyzed, 4u);
  EXPECT_EQ(suggestion.reserve_kopecks, 0);
  EXPECT_EQ(suggestion.basis,
            "Расходы за 4 мес. стабильны (тяжёлый месяц ≈ обычному) — всплесков нет, большой резерв не требуется.");
}

}  // namespace
}  // namespace quillon::cash_bridge
