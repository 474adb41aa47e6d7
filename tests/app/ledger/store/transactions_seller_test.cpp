// The journal tab's pages by key and its totals on a small seller's whole vault, against the whole
// list the tab read before and the sums it made over it, for a week, a month and the whole ledger.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/ledger/store/transactions.h"
#include "core/json/json.h"
#include "core/time/calendar_day.h"
#include "tests/app/support/seller_vault_fixture.h"

namespace quillon::ledger {
namespace {

constexpr std::int64_t page_size = 50;

// The tests share the vault that small_seller_vault() hands out and only list and sum its rows, so
// neither changes what the other reads.
class SellerJournal : public ::testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test's body, so database() is not reached with
  // a vault that has no state to dereference.
  void SetUp() override {
    ASSERT_TRUE(app::test::small_seller_vault().state) << app::test::small_seller_vault().error;
  }

  static db::Database& database() { return *app::test::small_seller_vault().state->db; }

  static std::vector<DdsTransactionRow> whole_list(const DdsTransactionFilter& filter) {
    auto rows = list_dds_transactions(database(), filter);
    EXPECT_TRUE(rows) << rows.error().message;
    return rows.value_or(std::vector<DdsTransactionRow>{});
  }

  // The filter comes by value, so the limit set here stays out of the caller's filter, which goes
  // on to the next page.
  static std::string page(DdsTransactionFilter filter, const std::optional<JournalKey>& after,
                          const std::optional<JournalKey>& before) {
    filter.limit = page_size;
    auto text = list_journal_page_json(database(), filter, after, before);
    EXPECT_TRUE(text) << text.error().message;
    return text.value_or("");
  }

  // The newest day of the ledger, from which the week and the month count back.
  static std::string last_day() {
    DdsTransactionFilter first;
    first.limit = 1;
    const auto rows = whole_list(first);
    // The list begins with its newest row, so a limit of one is enough. On an empty ledger the
    // fixed day still gives day_before a date it can parse.
    return rows.empty() ? std::string("2024-01-01") : rows.front().date;
  }
};

std::string day_before(const std::string& day, int days) {
  return time::format_day(time::parse_day(day).value() - std::chrono::days{days});
}

std::vector<DdsTransactionFilter> filters_of_the_periods(const std::string& last) {
  std::vector<DdsTransactionFilter> filters;
  // Both ends count, so 6 days back makes a week and 29 a month of 30 days: from 2024-03-15 they
  // begin on 2024-03-09 and 2024-02-15. The empty value leaves the period unbounded. Each period
  // goes in twice, with all directions and with expenses alone, which makes six filters.
  for (const std::optional<int> days : {std::optional(6), std::optional(29), std::optional<int>()}) {
    DdsTransactionFilter period;
    if (days) {
      period.date_from = day_before(last, *days);
      period.date_to = last;
    }
    filters.push_back(period);
    DdsTransactionFilter expenses = period;
    expenses.direction = "expense";
    filters.push_back(expenses);
  }
  return filters;
}

JournalKey key_of(const DdsTransactionRow& row) { return {row.date, row.id.value_or(-1)}; }

// The start must not pass the end of the rows; the end may, and is cut there, so the last page
// comes out short.
std::string written(const std::vector<DdsTransactionRow>& rows, std::size_t from, std::size_t to) {
  return json::write(std::vector(rows.begin() + static_cast<std::ptrdiff_t>(from),
                                 rows.begin() + static_cast<std::ptrdiff_t>(std::min(to, rows.size()))))
      .value_or("write failed");
}

TEST_F(SellerJournal, EveryPageDownAndUpIsTheSliceOfTheWholeList) {
  for (const DdsTransactionFilter& filter : filters_of_the_periods(last_day())) {
    const auto whole = whole_list(filter);
    const std::string range = filter.date_from.value_or("…") + " " + filter.direction.value_or("all");
    // More than one page is required, or the walk back up, which begins at the second page, would
    // never be tried.
    ASSERT_GT(whole.size(), page_size) << range;
    std::optional<JournalKey> after;
    for (std::size_t start = 0; start < whole.size(); start += page_size) {
      EXPECT_EQ(page(filter, after, std::nullopt), written(whole, start, start + page_size)) << range << " " << start;
      // The key of row 50 as the upper bound must give rows 0 to 49, still in the list's order.
      if (start > 0) {
        EXPECT_EQ(page(filter, std::nullopt, key_of(whole[start])), written(whole, start - page_size, start))
            << range << " up to " << start;
      }
      // The next page continues after the last row of this one: of 120 rows the page from 100 ends
      // at row 119, as min(150, 120) - 1.
      after = key_of(whole[std::min(start + page_size, whole.size()) - 1]);
    }
    EXPECT_EQ(page(filter, after, std::nullopt), "[]") << range;
  }
}

TEST_F(SellerJournal, TheTotalsAreTheCountAndTheSumsOfTheWholeListToTheKopeck) {
  // Adding doubles in another order may change their last bits, so the sums are compared as whole
  // kopecks.
  const auto kopecks = [](double roubles) { return std::llround(roubles * 100); };
  for (const DdsTransactionFilter& filter : filters_of_the_periods(last_day())) {
    std::int64_t count = 0;
    double income = 0;
    double expense = 0;
    for (const DdsTransactionRow& row : whole_list(filter)) {
      // Rows of other directions are counted but enter neither sum.
      ++count;
      if (row.direction == "income") income += row.amount;
      if (row.direction == "expense") expense += row.amount;
    }
    auto totals = sum_journal(database(), filter);
    ASSERT_TRUE(totals) << totals.error().message;
    const std::string range = filter.date_from.value_or("…") + " " + filter.direction.value_or("all");
    EXPECT_EQ(totals->count, count) << range;
    EXPECT_EQ(kopecks(totals->income), kopecks(income)) << range;
    EXPECT_EQ(kopecks(totals->expense), kopecks(expense)) << range;
  }
}

}  // namespace
}  // namespace quillon::ledger
