// How the four reports fail: a row that does not read, a failing statement and a poisoned lock
// each end the report with one error text and nothing partial.

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string_view>

#include "tests/app/ledger/reports/report_fixture.h"

namespace quillon::ledger::test {
namespace {

// Damages the small ledger in three ways and checks that each report command is refused with one
// exact message. The shared `reports` table lets every kind of failure run against the same four
// valid requests, so a refusal comes from the damage and not from the arguments. `SetUp` enters
// the ledger anew for each test, which keeps the damage of one from reaching the next.
class LedgerReportFailures : public ReportTest {
 protected:
  void SetUp() override { enter_ledger_f(); }
};

struct Report {
  std::string_view command;
  std::string_view payload;
};

// The order matters: the expected messages of the first test are matched to these entries by
// index.
constexpr Report reports[] = {
    {"dds_get_overview", R"({"dateFrom":"2024-03-01","dateTo":"2024-03-31"})"},
    {"dds_get_pnl", R"({"dateFrom":"2024-03-01","dateTo":"2024-03-31"})"},
    {"dds_get_accounts_overview", R"({"dateFrom":"2024-03-01","dateTo":"2024-03-31"})"},
    {"dds_get_open_amounts", R"({"asOfDate":"2024-03-15"})"},
};

TEST_F(LedgerReportFailures, ARowThatDoesNotReadEndsTheReport) {
  // The byte ff never occurs in valid UTF-8, and SQLite's cast stores it as text without checking.
  // The three rows are ones the reports read over these dates.
  run("UPDATE dds_counterparties SET name = CAST(x'ff' AS TEXT) WHERE id = 1; "
      "UPDATE dds_categories SET name = CAST(x'ff' AS TEXT) WHERE id = 14; "
      "UPDATE dds_accounts SET name = CAST(x'ff' AS TEXT) WHERE id = 1");
  const std::string_view answers[] = {
      "Ошибка: Invalid UTF-8 text at index: 1, name: name",
      "Ошибка: Invalid UTF-8 text at index: 1, name: cat_name",
      "Ошибка: Invalid UTF-8 text at index: 1, name: name",
      "Ошибка: Invalid UTF-8 text at index: 6, name: account_name",
  };
  for (std::size_t i = 0; i < std::size(reports); ++i) {
    EXPECT_EQ(refused(reports[i].command, reports[i].payload), answers[i]) << reports[i].command;
  }
}

TEST_F(LedgerReportFailures, AFailingStatementOrAPoisonedLockEndsTheReport) {
  run("DROP TABLE dds_fund_allocations; DROP TABLE dds_transactions");
  for (const auto& [command, payload] : reports) {
    EXPECT_EQ(refused(command, payload), "Ошибка: no such table: dds_transactions") << command;
  }
  // The table is still missing here, so the changed message shows that the lock is checked before
  // any statement runs.
  poison_lock();
  for (const auto& [command, payload] : reports) EXPECT_EQ(refused(command, payload), "db mutex poisoned") << command;
}

}  // namespace
}  // namespace quillon::ledger::test
