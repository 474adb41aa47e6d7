// The account cards: the whole first card and the totals on the small ledger, ranges without paid
// rows, weekly periods, and which accounts count as funds.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app/ledger/records/report_rows.h"
#include "core/json/json.h"
#include "tests/app/ledger/reports/report_fixture.h"

namespace quillon::ledger::test {
namespace {

// Checks the account overview report on the small ledger that enter_ledger_f stores, so each test
// calls that first. The report is read into a record, and the balances and totals are pulled out
// as plain lists to compare in one step. The same ledger serves different ranges and groupings,
// which ties the numbers together: a card's balance is what it held before the range plus the net
// movement of its periods. Tests that change accounts do so directly in the database and then ask
// for the report again.
class LedgerAccounts : public ReportTest {
 protected:
  // The extra text is JSON to append to the arguments, so it must begin with a comma, as in
  // ,"groupBy":"week".
  DdsAccountsOverview accounts(std::string_view from, std::string_view to, std::string_view extra = "") {
    return report_record<DdsAccountsOverview>("dds_get_accounts_overview", from, to, extra);
  }

  static std::vector<double> balances(const DdsAccountsOverview& overview) {
    std::vector<double> list;
    for (const auto& card : overview.accounts) list.push_back(card.balance);
    return list;
  }

  // The order is operating, funds, total, and the expected lists below rely on it.
  static std::vector<double> totals(const DdsAccountsOverview& overview) {
    return {overview.total_balance_operating, overview.total_balance_funds, overview.total_balance};
  }
};

TEST_F(LedgerAccounts, AnswersACardPerAccountWithTheOperatingAndFundTotals) {
  enter_ledger_f();
  const std::string answer = report("dds_get_accounts_overview", "2024-03-01", "2024-03-31");
  // The sparkline holds net movement, not balances: 1000 income - 200 expense - 100 transferred
  // out = 700. The ending balance is 500, so the account stood at -200 before March.
  EXPECT_TRUE(answer.starts_with(
      R"({"accounts":[{"account_id":1,"name":"Точка Банк","acc_type":"bank","account_num":null,"bank_bic":null,)"
      R"("is_active":true,"balance":500.0,"income_period":1000.0,"expense_period":200.0,"transfer_in_period":0.0,)"
      R"("transfer_out_period":100.0,"sparkline":[700.0],"monthly_breakdown":[{"bucket":"2024-03","income":1000.0,)"
      R"("expense":200.0,"transfer_in":0.0,"transfer_out":100.0,"ending_balance":500.0}]},{"account_id":2,)"))
      << answer;
  EXPECT_TRUE(answer.ends_with(
      R"(],"periods":["2024-03"],"total_balance_operating":970.0,"total_balance_funds":100.0,"total_balance":1070.0})"))
      << answer;

  const DdsAccountsOverview overview = accounts("2024-03-01", "2024-03-31");
  // An assertion, because the checks below index the cards.
  ASSERT_EQ(overview.accounts.size(), 10u);
  // The fund is the eighth card with 100; the others give 500 + 400 + 70 = 970 operating, and
  // together 1070.
  EXPECT_EQ(balances(overview), (std::vector<double>{500, 400, 0, 0, 0, 0, 70, 100, 0, 0}));
  const DdsAccountCard& second = overview.accounts[1];
  // This account did not move in March, so its 400 dates from before the range, yet the period is
  // still listed for it.
  EXPECT_EQ(second.sparkline, std::vector<double>{0.0});
  EXPECT_EQ(json::write(second.monthly_breakdown).value_or(""),
            R"([{"bucket":"2024-03","income":0.0,"expense":0.0,"transfer_in":0.0,"transfer_out":0.0,)"
            R"("ending_balance":400.0}])");
  EXPECT_EQ(overview.accounts[6].name, "Наличные");
  EXPECT_EQ(overview.accounts[6].transfer_in_period, 70);
  EXPECT_EQ(overview.accounts[7].name, "Резервный фонд");
}

TEST_F(LedgerAccounts, ARangeWithoutPaidRowsHoldsTheBalancesBeforeItsFirstDay) {
  enter_ledger_f();
  // The first range ends before it starts and the second has no paid rows. Both must answer like
  // an empty range, with balances as they stood before April 1.
  for (const auto& [from, to] : {std::pair{"2024-04-01", "2024-03-01"}, std::pair{"2024-04-01", "2024-04-30"}}) {
    const DdsAccountsOverview overview = accounts(from, to);
    EXPECT_TRUE(overview.periods.empty());
    for (const auto& card : overview.accounts) {
      EXPECT_TRUE(card.sparkline.empty() && card.monthly_breakdown.empty()) << card.name;
      EXPECT_EQ(card.income_period + card.expense_period + card.transfer_in_period + card.transfer_out_period, 0);
    }
    EXPECT_EQ(balances(overview), (std::vector<double>{500, 400, 0, 0, 0, 0, 70, 100, 0, 0})) << from << ".." << to;
    EXPECT_EQ(totals(overview), (std::vector<double>{970, 100, 1070}));
  }
  // The forecast's call: everything up to its day, by month.
  EXPECT_EQ(totals(accounts("1970-01-01", "2024-03-11", R"(,"groupBy":null)")), (std::vector<double>{1000, 0, 1000}));
}

TEST_F(LedgerAccounts, PeriodsOfRowsThatMoveNoCardStillListInEveryCard) {
  enter_ledger_f();
  const DdsAccountsOverview overview = accounts("2024-03-01", "2024-03-31", R"(,"groupBy":"week")");
  // Weeks are named by their Monday and come from the rows, not from the calendar: the week of
  // March 25 lies in the range but is not listed.
  EXPECT_EQ(overview.periods, (std::vector<std::string>{"2024-03-04", "2024-03-11", "2024-03-18"}));
  const DdsAccountCard& first = overview.accounts[0];
  EXPECT_EQ(first.sparkline, (std::vector<double>{1000, -300, 0}));
  std::vector<double> ending;
  for (const auto& entry : first.monthly_breakdown) ending.push_back(entry.ending_balance);
  // Starting from -200, the movements give -200 + 1000 = 800, then 800 - 300 = 500, then 500 + 0 =
  // 500.
  EXPECT_EQ(ending, (std::vector<double>{800, 500, 500}));
  EXPECT_EQ(overview.accounts[2].monthly_breakdown.size(), 3u);

  EXPECT_EQ(accounts("2024-01-01", "2024-12-31", R"(,"groupBy":"year")").periods, std::vector<std::string>{"2024"});
}

TEST_F(LedgerAccounts, OnlyTheTypeFundExactlyCountsAsAFundAndInactiveAccountsCount) {
  enter_ledger_f();
  // With a capital F, account 8 no longer counts as a fund, so its 100 moves to the operating
  // total. Account 2 is switched off, but its 400 stays in.
  run("UPDATE dds_accounts SET acc_type = 'Fund' WHERE id = 8; UPDATE dds_accounts SET is_active = 0 WHERE id = 2");
  const DdsAccountsOverview overview = accounts("2024-03-01", "2024-03-31");
  EXPECT_FALSE(overview.accounts[1].is_active);
  EXPECT_EQ(totals(overview), (std::vector<double>{1070, 0, 1070}));

  run("UPDATE dds_accounts SET acc_type = 'fund' WHERE id = 1");
  // The earlier update still holds, so account 1 is now the only fund with a balance: 500 in
  // funds, and 400 + 70 + 100 = 570 operating.
  EXPECT_EQ(totals(accounts("2024-03-01", "2024-03-31")), (std::vector<double>{570, 500, 1070}));
}

}  // namespace
}  // namespace quillon::ledger::test
