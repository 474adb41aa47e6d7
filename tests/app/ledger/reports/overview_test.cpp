// The cash-flow overview: the whole answer on the small ledger, the period grouping, the
// comparison range and the category shares with their top-eight rule.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "tests/app/ledger/reports/report_fixture.h"

namespace quillon::ledger::test {
namespace {

// Enters journal rows, requests `dds_get_overview` over a date range and compares the whole answer
// or single members of it. The fixture's `report` supplies the answer as text, `part` cuts a
// member out of it and `canonical` brings the expected JSON into the same key order, so both sides
// compare as strings. Most tests begin with the small ledger, whose February rows feed the opening
// balance and the comparison figures for March. Rows added or changed midway affect the checks
// after them, so the order within a test matters.
class LedgerOverview : public ReportTest {};

TEST_F(LedgerOverview, AnswersTheWholeOverviewByWeek) {
  enter_ledger_f();
  // Weeks are named by their Monday, so the Sunday 03-10 falls into 2024-03-04. The running
  // balance opens at February's 400 - 200 = 200, then goes to 1200, 1000 and, with the 70
  // transferred in, 1070. Counterparty 2 has 200 of expense plus 50 of tax, making 250 of 1250, or
  // 20 percent, while its `expense` stays 200. The comparison range is the 31 days just before
  // March: two in January and 29 in February.
  EXPECT_EQ(
      report("dds_get_overview", "2024-03-01", "2024-03-31", R"(,"groupBy":"week")"),
      R"({"kpi":{"balance":1070.0,"income":1000.0,"expense":200.0,"net":800.0,"balance_prev":200.0,)"
      R"("income_prev":400.0,"expense_prev":200.0,"net_prev":200.0},"sparkline_income":[1000.0,0.0,0.0],)"
      R"("sparkline_expense":[0.0,200.0,0.0],"sparkline_net":[1000.0,-200.0,0.0],)"
      R"("sparkline_balance":[1200.0,1000.0,1070.0],"timeseries":[{"bucket":"2024-03-04","income":1000.0,)"
      R"("expense":0.0,"cumulative_balance":1200.0},{"bucket":"2024-03-11","income":0.0,"expense":200.0,)"
      R"("cumulative_balance":1000.0},{"bucket":"2024-03-18","income":0.0,"expense":0.0,"cumulative_balance":1070.0}],)"
      R"("expense_by_category":[{"category_id":14,"category_name":"Аренда","amount":200.0,"percent":100.0}],)"
      R"("income_by_category":[{"category_id":6,"category_name":"Выручка WB","amount":1000.0,"percent":100.0}],)"
      R"("top_counterparties":[{"counterparty_id":1,"name":"ООО Альфа","amount":1000.0,"percent":80.0,)"
      R"("income":1000.0,"expense":0.0},{"counterparty_id":2,"name":"ИП Борисов","amount":250.0,"percent":20.0,)"
      R"("income":0.0,"expense":200.0}],"receivables":{"amount":500.0,"count":1},)"
      R"("payables":{"amount":150.0,"count":1},"prev_from":"2024-01-30","prev_to":"2024-02-29"})");
}

TEST_F(LedgerOverview, GroupsByMonthUnlessWeekQuarterOrYearIsAskedExactly) {
  enter_ledger_f();
  const std::string march = canonical(
      R"([{"bucket":"2024-03","income":1000.0,"expense":200.0,"cumulative_balance":1070.0}])");
  // The match is by exact spelling: a capital letter, an unknown word, null or a missing member
  // all give months rather than an error.
  for (std::string_view extra : {R"(,"groupBy":"Month")", R"(,"groupBy":"day")", R"(,"groupBy":"")",
                                 R"(,"groupBy":"month")", R"(,"groupBy":null)", ""}) {
    EXPECT_EQ(part(report("dds_get_overview", "2024-03-01", "2024-03-31", extra), "timeseries"), march) << extra;
  }
  save_transaction(R"({"date":"2024-10-15","direction":"income","amount":5,"account_id":1})");
  // Q2 and Q3 have no rows and get no bucket, so the series can have gaps. The balance still
  // carries over them: 1070 + 5 = 1075.
  EXPECT_EQ(part(report("dds_get_overview", "2024-01-01", "2024-12-31", R"(,"groupBy":"quarter")"), "timeseries"),
            canonical(R"([{"bucket":"2024-Q1","income":1400.0,"expense":400.0,"cumulative_balance":1070.0},)"
                      R"({"bucket":"2024-Q4","income":5.0,"expense":0.0,"cumulative_balance":1075.0}])"));
  EXPECT_EQ(part(report("dds_get_overview", "2024-01-01", "2024-12-31", R"(,"groupBy":"year")"), "timeseries"),
            canonical(R"([{"bucket":"2024","income":1405.0,"expense":400.0,"cumulative_balance":1075.0}])"));
  // `dateTo` has no default, so leaving it out refuses the command before any report is built.
  EXPECT_EQ(refused("dds_get_overview", R"({"dateFrom":"2024-03-01"})"),
            "invalid args `dateTo` for command `dds_get_overview`: command dds_get_overview missing required key dateTo");
  // Unknown text falls back to months, but a value that is not a string is refused.
  EXPECT_EQ(refused("dds_get_overview", R"({"dateFrom":"2024-03-01","dateTo":"2024-03-31","groupBy":7})"),
            "invalid args `groupBy` for command `dds_get_overview`: invalid type: integer `7`, expected a string");
}

TEST_F(LedgerOverview, TheComparisonRangeIsEmptyForReversedUnreadableOrUnrepresentableDates) {
  enter_ledger_f();
  // With the ends swapped no paid row lies in the range, yet the balance is still taken at
  // `dateTo`, 03-01: 400 - 200 = 200.
  const std::string reversed = report("dds_get_overview", "2024-03-31", "2024-03-01");
  EXPECT_EQ(part(reversed, "kpi"),
            canonical(R"({"balance":200.0,"income":0.0,"expense":0.0,"net":0.0,"balance_prev":0.0,)"
                      R"("income_prev":0.0,"expense_prev":0.0,"net_prev":0.0})"));
  for (std::string_view key : {"sparkline_income", "sparkline_expense", "sparkline_net", "sparkline_balance",
                               "timeseries", "expense_by_category", "income_by_category", "top_counterparties"}) {
    EXPECT_EQ(part(reversed, key), "[]") << key;
  }
  // Open amounts don't depend on the range, so they keep their values even when it is empty.
  EXPECT_EQ(part(reversed, "receivables"), canonical(R"({"amount":500.0,"count":1})"));
  EXPECT_EQ(part(reversed, "payables"), canonical(R"({"amount":150.0,"count":1})"));

  struct Case {
    std::string_view from, to, prev_from, prev_to;
  };
  // The comparison range has as many days as the asked one and ends the day before it, so a single
  // day is compared with the day before. Both ends must be real, zero-padded dates, or both
  // results are empty. The 1700 case shows that the length is counted in calendar days across
  // centuries, and year 0 has no earlier day that can be written with four digits.
  const Case cases[] = {
      {"2024-03-31", "2024-03-01", "", ""},
      {"2024-03-10", "2024-03-10", "2024-03-09", "2024-03-09"},
      {"2024-03-01", "2024-03-31", "2024-01-30", "2024-02-29"},
      {"2024-3-1", "2024-03-31", "", ""},
      {"2024-03-01", "garbage", "", ""},
      {"2024-02-30", "2024-03-31", "", ""},
      {"1900-01-02", "1900-01-02", "1900-01-01", "1900-01-01"},
      {"1700-01-01", "2200-01-01", "1200-01-01", "1699-12-31"},
      {"9999-12-30", "9999-12-30", "9999-12-29", "9999-12-29"},
      {"0000-01-01", "0000-01-01", "", ""},
  };
  for (const auto& [from, to, prev_from, prev_to] : cases) {
    const std::string answer = report("dds_get_overview", from, to);
    // `part` returns JSON text, so each date comes with its quotes and the expected string has to
    // carry them too.
    EXPECT_EQ(part(answer, "prev_from") + ".." + part(answer, "prev_to"),
              fmt::format(R"("{}".."{}")", prev_from, prev_to))
        << from << ".." << to;
  }
  // Without a comparison range the running series opens at 0; the balance is still that of `dateTo`.
  const std::string unreadable = report("dds_get_overview", "2024-03-01", "garbage");
  // The series counts only the rows from 03-01 on: 1000 - 200 + 70 = 870. The balance below also
  // holds the 200 left from February, hence 1070.
  EXPECT_EQ(part(unreadable, "sparkline_balance"), "[870.0]");
  EXPECT_EQ(part(part(unreadable, "kpi"), "balance"), "1070.0");
}

TEST_F(LedgerOverview, NamesTheEightLargestCategoriesAndSumsTheRestIntoOther) {
  // The amounts add up to 1000, so each percentage is the amount divided by 10. Nine rows go to
  // categories 8 to 16 and the tenth has none.
  const std::vector<int> amounts = {300, 200, 150, 100, 80, 60, 40, 30, 25, 15};
  for (std::size_t i = 0; i < amounts.size(); ++i) {
    const std::string category = i < 9 ? std::to_string(8 + i) : "null";
    save_transaction(fmt::format(R"({{"date":"2024-03-05","direction":"expense","amount":{},"category_id":{}}})",
                                 amounts[i], category));
  }
  // Categories 8 to 15 fill the eight named places. The remaining 25 of category 16 and 15 without
  // a category are summed to 40 in a last line with a null id, which stays last even though
  // category 15 has only 30.
  EXPECT_EQ(part(report("dds_get_overview", "2024-03-01", "2024-03-31"), "expense_by_category"),
            canonical(R"([{"category_id":8,"category_name":"Производство","amount":300.0,"percent":30.0},)"
                      R"({"category_id":9,"category_name":"Комплектующие","amount":200.0,"percent":20.0},)"
                      R"({"category_id":10,"category_name":"Реклама","amount":150.0,"percent":15.0},)"
                      R"({"category_id":11,"category_name":"Логистика","amount":100.0,"percent":10.0},)"
                      R"({"category_id":12,"category_name":"Прочие переменные","amount":80.0,"percent":8.0},)"
                      R"({"category_id":13,"category_name":"Зарплаты","amount":60.0,"percent":6.0},)"
                      R"({"category_id":14,"category_name":"Аренда","amount":40.0,"percent":4.0},)"
                      R"({"category_id":15,"category_name":"Подрядчики","amount":30.0,"percent":3.0},)"
                      R"({"category_id":null,"category_name":"Прочее","amount":40.0,"percent":4.0}])"));

  // Removing 30 and 25 and raising the uncategorized row from 15 to 70 keeps the total at 1000 but
  // leaves exactly eight lines, so nothing is left to sum up.
  run("DELETE FROM dds_transactions WHERE category_id IN (15, 16); "
      "UPDATE dds_transactions SET amount = 70 WHERE category_id IS NULL");
  // With no remainder the uncategorized row is a line of its own, under a different name, and
  // ranks by amount between 80 and 60. Its odd percentage is what doubles give for 70 / 1000 *
  // 100; multiplying before dividing would give exactly 7 and break the comparison.
  EXPECT_EQ(part(report("dds_get_overview", "2024-03-01", "2024-03-31"), "expense_by_category"),
            canonical(R"([{"category_id":8,"category_name":"Производство","amount":300.0,"percent":30.0},)"
                      R"({"category_id":9,"category_name":"Комплектующие","amount":200.0,"percent":20.0},)"
                      R"({"category_id":10,"category_name":"Реклама","amount":150.0,"percent":15.0},)"
                      R"({"category_id":11,"category_name":"Логистика","amount":100.0,"percent":10.0},)"
                      R"({"category_id":12,"category_name":"Прочие переменные","amount":80.0,"percent":8.0},)"
                      R"({"category_id":null,"category_name":"Без категории","amount":70.0,"percent":7.000000000000001},)"
                      R"({"category_id":13,"category_name":"Зарплаты","amount":60.0,"percent":6.0},)"
                      R"({"category_id":14,"category_name":"Аренда","amount":40.0,"percent":4.0}])"));
}

}  // namespace
}  // namespace quillon::ledger::test
