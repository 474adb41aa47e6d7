// The cash-flow profit and loss: the whole answer on the small ledger, groups and lines by quarter,
// the placeholder period of a range without paid rows, and the derived lines.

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

// Books paid rows into categories, requests `dds_get_pnl` and checks how rows become groups, lines
// and derived values. A row's category decides its group, its direction decides the sign, and the
// derived lines are computed from the Revenue, Variable, Fixed and Taxes totals. `save_category`
// and `save_paid` prepare the input, while `pnl` returns a record for checks of single fields
// where the whole text would be too much. Tests address groups and derived lines by position, so
// they rely on the order of the answer.
class LedgerPnl : public ReportTest {
 protected:
  DdsPnlReport pnl(std::string_view from, std::string_view to, std::string_view extra = "") {
    return report_record<DdsPnlReport>("dds_get_pnl", from, to, extra);
  }

  // Leaves `payment_status` out, and the report counts such a row as paid. `category` is inserted
  // without quotes, so "null" books the row without a category.
  void save_paid(std::string_view date, std::string_view direction, double amount, std::string_view category) {
    save_transaction(fmt::format(R"({{"date":"{}","direction":"{}","amount":{},"account_id":1,"category_id":{}}})",
                                 date, direction, amount, category));
  }

  // `pnl_group` is inserted as raw JSON, so the caller supplies the quotes of a string. The first
  // two categories saved in a test get ids 23 and 24, which later rows refer to.
  void save_category(std::string_view name, std::string_view pnl_group) {
    ok("dds_save_category", fmt::format(R"({{"category":{{"name":"{}","pnl_group":{}}}}})", name, pnl_group));
  }

  static std::vector<std::string> group_keys(const DdsPnlReport& report) {
    std::vector<std::string> keys;
    for (const auto& group : report.groups) keys.push_back(group.key);
    return keys;
  }
};

TEST_F(LedgerPnl, AnswersTheWholeStatementOfTheSmallLedger) {
  enter_ledger_f();
  // The four standard groups are listed even when empty, as Variable is here. The tax without a
  // category goes to Taxes, and transfers appear nowhere. The derived lines follow as 1000 - 0 =
  // 1000, less 200 of fixed costs 800, less 50 of tax 750, which is 75 percent of revenue.
  EXPECT_EQ(
      report("dds_get_pnl", "2024-03-01", "2024-03-31"),
      R"({"periods":["2024-03"],"groups":[{"key":"Revenue","label":"Выручка","row_type":"revenue","totals":[1000.0],)"
      R"("total":1000.0,"categories":[{"category_id":6,"name":"Выручка WB","values":[1000.0],"total":1000.0}]},)"
      R"({"key":"Variable","label":"Переменные расходы","row_type":"expense","totals":[0.0],"total":0.0,)"
      R"("categories":[]},{"key":"Fixed","label":"Постоянные расходы","row_type":"expense","totals":[200.0],)"
      R"("total":200.0,"categories":[{"category_id":14,"name":"Аренда","values":[200.0],"total":200.0}]},)"
      R"({"key":"Taxes","label":"Налоги","row_type":"tax","totals":[50.0],"total":50.0,"categories":[{"category_id":)"
      R"(null,"name":"Без категории","values":[50.0],"total":50.0}]}],"derived":[{"key":"contribution_margin",)"
      R"("label":"💰 Маржинальная прибыль","values":[1000.0],"total":1000.0,"is_margin":false},{"key":"ebitda",)"
      R"("label":"📊 EBITDA","values":[800.0],"total":800.0,"is_margin":false},{"key":"net_profit",)"
      R"("label":"✅ Чистая прибыль","values":[750.0],"total":750.0,"is_margin":false},{"key":"margin_pct",)"
      R"("label":"   Рентабельность, %","values":[75.0],"total":75.0,"is_margin":true}]})");
}

TEST_F(LedgerPnl, SortsRowsIntoGroupsWithSignsAndKeepsFinancingAndOtherGroupsOutsideProfit) {
  save_category("Кредит", R"("Financing")");
  save_category("Маркетинг", R"("Marketing")");
  save_paid("2024-01-15", "income", 1100, "6");
  save_paid("2024-01-20", "expense", 100, "6");
  save_paid("2024-02-10", "income", 50, "8");
  save_paid("2024-02-11", "expense", 400, "8");
  save_paid("2024-04-05", "income", 2000, "23");
  save_paid("2024-04-06", "expense", 500, "23");
  save_paid("2024-04-07", "expense", 120, "24");
  save_paid("2024-05-01", "income", 1000, "6");
  save_paid("2024-05-02", "expense", 150, "null");
  // Neither this transfer nor the pending expense below may change a figure: the first only moves
  // money between accounts, the second is not paid.
  save_transaction(R"({"date":"2024-06-30","direction":"transfer","amount":300,"account_id":1,"to_account_id":2})");
  save_transaction(R"({"date":"2024-06-15","direction":"expense","amount":999,"payment_status":"pending"})");

  // The text has to be fetched first: the local `report` declared next hides the fixture's method
  // of that name.
  const std::string answer = report("dds_get_pnl", "2024-01-01", "2024-06-30", R"(,"groupBy":"quarter")");
  const DdsPnlReport report = pnl("2024-01-01", "2024-06-30", R"(,"groupBy":"quarter")");
  EXPECT_EQ(report.periods, (std::vector<std::string>{"2024-Q1", "2024-Q2"}));
  // Groups outside the standard four come after them, Financing before the custom one.
  EXPECT_EQ(group_keys(report), (std::vector<std::string>{"Revenue", "Variable", "Fixed", "Taxes", "Financing",
                                                         "Marketing"}));
  // An expense in a revenue category reduces it: 1100 - 100 = 1000 in the first quarter.
  EXPECT_EQ(json::write(report.groups[0].categories).value_or(""),
            R"([{"category_id":6,"name":"Выручка WB","values":[1000.0,1000.0],"total":2000.0}])");
  // In a cost group income is the reduction: 400 - 50 = 350. An expense without a category counts
  // as variable, which brings the 150 of the second quarter here.
  EXPECT_EQ(json::write(report.groups[1]).value_or(""),
            R"({"key":"Variable","label":"Переменные расходы","row_type":"expense","totals":[350.0,150.0],)"
            R"("total":500.0,"categories":[{"category_id":8,"name":"Производство","values":[350.0,0.0],)"
            R"("total":350.0},{"category_id":null,"name":"Без категории","values":[0.0,150.0],"total":150.0}]})");
  // Empty groups still carry one zero for each period, so their totals line up with `periods`.
  for (std::size_t fixed : {2u, 3u}) {
    EXPECT_EQ(report.groups[fixed].totals, (std::vector<double>{0, 0}));
    EXPECT_TRUE(report.groups[fixed].categories.empty());
  }
  // The label contains a closing parenthesis followed by a quote, which would end a plain raw
  // string early, hence the `x` delimiter. Financing is signed like revenue: 2000 - 500 = 1500.
  EXPECT_EQ(json::write(report.groups[4]).value_or(""),
            R"x({"key":"Financing","label":"Финансирование (вне прибыли)","row_type":"financing",)x"
            R"("totals":[0.0,1500.0],"total":1500.0,"categories":[{"category_id":23,"name":"Кредит",)"
            R"("values":[0.0,1500.0],"total":1500.0}]})");
  EXPECT_EQ(json::write(report.groups[5]).value_or(""),
            R"({"key":"Marketing","label":"Marketing","row_type":"other","totals":[0.0,120.0],"total":120.0,)"
            R"("categories":[{"category_id":24,"name":"Маркетинг","values":[0.0,120.0],"total":120.0}]})");
  // Net profit is 1000 - 350 = 650 and 1000 - 150 = 850; the 1500 of Financing and 120 of
  // Marketing stay out. The total margin is worked out from the totals, 1500 / 2000 = 75 percent,
  // and is not the sum of 65 and 85.
  EXPECT_EQ(part(answer, "derived"),
            canonical(R"([{"key":"contribution_margin","label":"💰 Маржинальная прибыль","values":[650.0,850.0],)"
                      R"("total":1500.0,"is_margin":false},{"key":"ebitda","label":"📊 EBITDA",)"
                      R"("values":[650.0,850.0],"total":1500.0,"is_margin":false},{"key":"net_profit",)"
                      R"("label":"✅ Чистая прибыль","values":[650.0,850.0],"total":1500.0,"is_margin":false},)"
                      R"({"key":"margin_pct","label":"   Рентабельность, %","values":[65.0,85.0],"total":75.0,)"
                      R"("is_margin":true}])"));
}

TEST_F(LedgerPnl, LinesWithACategoryComeFirstByTotalThenById) {
  save_paid("2024-03-01", "expense", 10, "null");
  save_paid("2024-03-01", "expense", 40, "12");
  save_paid("2024-03-01", "expense", 40, "9");
  save_paid("2024-03-01", "expense", 90, "11");
  // The category outranks the direction: this tax is listed under Variable because category 8
  // belongs there.
  save_paid("2024-03-01", "tax", 5, "8");
  const DdsPnlReport report = pnl("2024-03-01", "2024-03-31");
  std::vector<std::string> lines;
  for (const auto& line : report.groups[1].categories) {
    lines.push_back(fmt::format("{} {}", line.name, line.total));
  }
  // The two totals of 40 are ordered by id, 9 before 12. The line without a category stays last
  // although its 10 exceeds the 5 above it.
  EXPECT_EQ(lines, (std::vector<std::string>{"Логистика 90", "Комплектующие 40", "Прочие переменные 40",
                                            "Производство 5", "Без категории 10"}));
}

TEST_F(LedgerPnl, ARangeWithoutPaidRowsHasOnePlaceholderPeriodFromItsFirstDay) {
  save_transaction(R"({"date":"2024-03-05","direction":"income","amount":100,"payment_status":"planned"})");
  struct Case {
    std::string_view from, group_by, period;
  };
  // The period is cut from the text of `dateFrom` without checking that it is a date. A week
  // request gets the month form, a month that can't be read counts as the first quarter, and a
  // text too short for its part leaves that part empty.
  const Case cases[] = {
      {"2024-03-01", "month", "2024-03"}, {"2024-03-01", "week", "2024-03"}, {"2024-03-01", "quarter", "2024-Q1"},
      {"2024-11-01", "quarter", "2024-Q4"}, {"2024-03-01", "year", "2024"},  {"20", "month", ""},
      {"20", "quarter", "-Q1"},           {"2024-xx-01", "quarter", "2024-Q1"}, {"20", "year", ""},
  };
  for (const auto& [from, group_by, period] : cases) {
    const DdsPnlReport report = pnl(from, "2024-12-31", fmt::format(R"(,"groupBy":"{}")", group_by));
    EXPECT_EQ(report.periods, std::vector<std::string>{std::string(period)}) << from << " " << group_by;
  }
  const DdsPnlReport empty = pnl("2024-03-01", "2024-03-31");
  EXPECT_EQ(group_keys(empty), (std::vector<std::string>{"Revenue", "Variable", "Fixed", "Taxes"}));
  for (const auto& group : empty.groups) EXPECT_EQ(group.totals, std::vector<double>{0.0}) << group.key;
  for (const auto& line : empty.derived) EXPECT_EQ(line.values, std::vector<double>{0.0}) << line.key;

  save_transaction(R"({"date":"2024-04-02","direction":"transfer","amount":100,"account_id":1,"to_account_id":2})");
  const DdsPnlReport transfers_only = pnl("2024-04-01", "2024-04-30");
  EXPECT_EQ(transfers_only.periods, std::vector<std::string>{"2024-04"});
  // Index 2 is net profit, after contribution and EBITDA; a transfer adds nothing to it.
  EXPECT_EQ(transfers_only.derived[2].total, 0);
}

TEST_F(LedgerPnl, DerivesContributionEbitdaNetProfitAndMargin) {
  struct Case {
    double revenue, variable, fixed, taxes;
    std::vector<double> derived;  // contribution, EBITDA, net profit, margin
  };
  // The first case runs 1000 - 300 = 700, - 200 = 500, - 60 = 440, or 44 percent. Revenue of 0.005
  // is too small to divide by, so the margin is 0 instead of 100. With negative revenue the
  // division still takes place: -50 / -200 is 25 percent.
  const std::vector<Case> cases = {
      {1000, 300, 200, 60, {700, 500, 440, 44}},
      {0.005, 0, 0, 0, {0.005, 0.005, 0.005, 0}},
      {-200, -150, 0, 0, {-50, -50, -50, 25}},
  };
  for (const auto& [revenue, variable, fixed, taxes, derived] : cases) {
    // Clears the previous case, whose rows have the same date and would add to this one.
    run("DELETE FROM dds_transactions");
    // Expresses a signed group total as a positive amount by choosing the direction: variable
    // costs of -150 become an income of 150 in category 8. Zero books no row at all.
    const auto save_signed = [&](double amount, std::string_view adds, std::string_view subtracts,
                                 std::string_view category) {
      if (amount != 0) save_paid("2024-03-05", amount > 0 ? adds : subtracts, amount > 0 ? amount : -amount, category);
    };
    save_signed(revenue, "income", "expense", "6");
    save_signed(variable, "expense", "income", "8");
    save_signed(fixed, "expense", "income", "13");
    save_signed(taxes, "tax", "income", "17");
    const DdsPnlReport report = pnl("2024-03-01", "2024-03-31");
    std::vector<double> values;
    for (const auto& line : report.derived) values.push_back(line.values.front());
    EXPECT_EQ(values, derived) << revenue << " " << variable << " " << fixed << " " << taxes;
  }
}

TEST_F(LedgerPnl, GroupKeysMatchExactlyAndAnEmptyGroupIsNone) {
  save_category("Пустая группа", R"("")");
  save_category("Строчная", R"("revenue")");
  save_paid("2024-03-05", "expense", 30, "23");
  save_paid("2024-03-05", "income", 20, "24");
  const DdsPnlReport report = pnl("2024-03-01", "2024-03-31");
  // Lowercase "revenue" is not the standard key, so it forms a custom group behind the four.
  EXPECT_EQ(group_keys(report), (std::vector<std::string>{"Revenue", "Variable", "Fixed", "Taxes", "revenue"}));
  EXPECT_EQ(report.groups[1].categories.front().name, "Пустая группа");
  EXPECT_EQ(report.groups[4].row_type, "other");
  // Custom groups are signed as costs, so an income of 20 shows as -20. It also stays out of the
  // contribution below, which is 0 - 30 = -30.
  EXPECT_EQ(report.groups[4].totals, std::vector<double>{-20.0});
  EXPECT_EQ(report.derived[0].values, std::vector<double>{-30.0});
}

}  // namespace
}  // namespace quillon::ledger::test
