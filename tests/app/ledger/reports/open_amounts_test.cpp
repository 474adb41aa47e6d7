// The open amounts: the whole answer on the small ledger, ageing by due date, the as-of date that
// falls back to today's local date, grouping and order.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app/ledger/records/report_rows.h"
#include "core/time/fake_clock.h"
#include "tests/app/ledger/reports/report_fixture.h"

namespace quillon::ledger::test {
namespace {

// Saves rows through the command layer, asks `dds_get_open_amounts` about them and checks either
// the raw JSON or the record read back from it. `save_open` puts one pending row into the journal
// and `open_amounts` turns the answer into a record; both go through the fixture's helpers. The
// as-of date is normally passed in the payload so that results don't depend on the day of the run,
// and the test of the fallback installs a fake clock instead. Expected totals rest on the rows
// saved earlier in the same test.
class LedgerOpenAmounts : public ReportTest {
 protected:
  DdsOpenAmounts open_amounts(std::string_view payload) {
    return record_of<DdsOpenAmounts>(ok("dds_get_open_amounts", payload));
  }

  // `counterparty` goes into the JSON without quotes, so both an id such as "1" and the word
  // "null" are valid. The default due date lies ten days after the 2024-05-10 the tests ask about,
  // so such a row is open but not overdue.
  void save_open(std::string_view direction, double amount, std::string_view counterparty,
                 std::string_view expected_date = "2024-05-20") {
    save_transaction(fmt::format(R"({{"date":"2024-05-01","direction":"{}","amount":{},"counterparty_id":{},)"
                                 R"("payment_status":"pending","expected_date":"{}"}})",
                                 direction, amount, counterparty, expected_date));
  }
};

TEST_F(LedgerOpenAmounts, AnswersTheOpenRowsOfTheSmallLedger) {
  enter_ledger_f();
  // Comparing the raw text also pins member order and number format. `days_to_due` is the as-of
  // date less the due date: 03-15 less 03-20 gives -5. The payable has no expected date, so its
  // own date, 03-01, is used and gives 14 days, hence `overdue`.
  EXPECT_EQ(
      ok("dds_get_open_amounts", R"({"asOfDate":"2024-03-15"})"),
      R"({"as_of_date":"2024-03-15","receivables":[{"counterparty_id":1,"name":"ООО Альфа","inn":"7701000001",)"
      R"("total":500.0,"count":1,"overdue":0.0,"due_7d":500.0,"due_30d":0.0,"later":0.0,"transactions":[{"id":7,)"
      R"("date":"2024-03-05","expected_date":"2024-03-20","amount":500.0,"description":"Счёт 12","account_id":1,)"
      R"("account_name":"Точка Банк","payment_status":"pending","doc_number":null,"days_to_due":-5,)"
      R"("aging_bucket":"due_7d"}]}],"payables":[{"counterparty_id":null,"name":"Без контрагента","inn":null,)"
      R"("total":150.0,"count":1,"overdue":150.0,"due_7d":0.0,"due_30d":0.0,"later":0.0,"transactions":[{"id":8,)"
      R"("date":"2024-03-01","expected_date":null,"amount":150.0,"description":"","account_id":2,)"
      R"("account_name":"Сбер Бизнес","payment_status":"planned","doc_number":null,"days_to_due":14,)"
      R"("aging_bucket":"overdue"}]}],"receivables_total":500.0,"receivables_overdue":0.0,"payables_total":150.0,)"
      R"("payables_overdue":150.0})");
}

// The cases sit on both sides of each bucket edge: 1 day past due is `overdue`, 0 to -7 is
// `due_7d`, -8 to -30 is `due_30d`, and -31 is `later`. The unpadded "2024-6-1" does not read as a
// date, so it counts as 0 days, and as text it sorts after "2024-06-10".
TEST_F(LedgerOpenAmounts, AgesEachRowByItsDueDate) {
  struct Case {
    std::string_view expected_date;
    std::int64_t days_to_due;
    std::string_view bucket;
  };
  // In the order of their due dates, as the group lists them.
  const std::vector<Case> cases = {
      {"", 0, "due_7d"},          {"2024-05-09", 1, "overdue"},  {"2024-05-10", 0, "due_7d"},
      {"2024-05-17", -7, "due_7d"}, {"2024-05-18", -8, "due_30d"}, {"2024-06-09", -30, "due_30d"},
      {"2024-06-10", -31, "later"}, {"2024-6-1", 0, "due_7d"},
  };
  for (const auto& row : cases) save_open("income", 1, "null", row.expected_date);
  const DdsOpenAmounts answer = open_amounts(R"({"asOfDate":"2024-05-10"})");
  ASSERT_EQ(answer.receivables.size(), 1u);
  const auto& group = answer.receivables.front();
  // Stops the test on a mismatch, because the loop below indexes both lists by the same `i`.
  ASSERT_EQ(group.transactions.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(group.transactions[i].expected_date, std::string(cases[i].expected_date));
    EXPECT_EQ(group.transactions[i].days_to_due, cases[i].days_to_due) << cases[i].expected_date;
    EXPECT_EQ(group.transactions[i].aging_bucket, cases[i].bucket) << cases[i].expected_date;
  }
  // Each row has amount 1, so a bucket's sum is also its number of rows: 1 + 4 + 2 + 1 = 8.
  EXPECT_EQ(std::vector<double>({group.overdue, group.due_7d, group.due_30d, group.later}),
            std::vector<double>({1, 4, 2, 1}));
}

TEST_F(LedgerOpenAmounts, AnUnreadableOrAbsentAsOfDateIsTodaysLocalDate) {
  using namespace std::chrono;
  // 23:30 UTC with an offset of three hours is 02:30 on the next day, so a fallback to the UTC
  // date would give 05-10 and fail.
  time::FakeClock late_evening(sys_days{2024y / May / 10} + 23h + 30min, hours{3});
  time::ScopedClock in_use(late_evening);
  for (std::string_view payload : {R"({"asOfDate":"garbage"})", R"({"asOfDate":null})", "{}",
                                   R"({"asOfDate":"2024-02-30"})", R"({"asOfDate":""})"}) {
    EXPECT_EQ(open_amounts(payload).as_of_date, "2024-05-11") << payload;
  }
  // A readable date is taken as it stands, however far back it lies.
  EXPECT_EQ(open_amounts(R"({"asOfDate":"1500-01-01"})").as_of_date, "1500-01-01");
  // A value of the wrong JSON type is refused, unlike null or unreadable text, which fall back to
  // today.
  EXPECT_EQ(refused("dds_get_open_amounts", R"({"asOfDate":20240510})"),
            "invalid args `asOfDate` for command `dds_get_open_amounts`: invalid type: integer `20240510`, "
            "expected a string");
}

TEST_F(LedgerOpenAmounts, GroupsByDirectionAndCounterpartyLargestOverdueThenTotalFirst) {
  for (std::string_view name : {"ООО Альфа", "ИП Борисов", "ООО Вега"}) {
    ok("dds_save_counterparty", fmt::format(R"({{"counterparty":{{"name":"{}"}}}})", name));
  }
  save_open("income", 100, "1");
  save_open("income", 50, "1");
  save_open("expense", 30, "1");
  save_open("income", 10, "2", "2024-05-01");
  save_open("income", 300, "3");
  save_open("income", 150, "null");
  save_open("transfer", 70, "null");
  save_open("tax", 20, "2");
  // Without a `payment_status` the row is not an open one, so its 999 must appear in no group or
  // total.
  save_transaction(R"({"date":"2024-05-01","direction":"income","amount":999,"counterparty_id":1})");

  const DdsOpenAmounts answer = open_amounts(R"({"asOfDate":"2024-05-10"})");
  std::vector<std::string> receivables;
  for (const auto& group : answer.receivables) {
    receivables.push_back(fmt::format("{} {} {}", group.name, group.total, group.count));
  }
  // The 10 due on 05-01 is the only overdue amount, so its group leads despite the smallest total.
  // The others follow by total, and the two rows of counterparty 1 add up to 150.
  EXPECT_EQ(receivables, (std::vector<std::string>{"ИП Борисов 10 1", "ООО Вега 300 1", "Без контрагента 150 1",
                                                  "ООО Альфа 150 2"}));
  ASSERT_EQ(answer.payables.size(), 1u);
  EXPECT_EQ(answer.payables.front().counterparty_id, 1);
  // Receivables are 10 + 300 + 150 + 150 = 610. Payables hold just the expense of 30: the transfer
  // of 70 and the tax of 20 belong to neither side.
  EXPECT_EQ(std::vector<double>({answer.receivables_total, answer.receivables_overdue, answer.payables_total,
                                 answer.payables_overdue}),
            std::vector<double>({610, 10, 30, 0}));
}

}  // namespace
}  // namespace quillon::ledger::test
