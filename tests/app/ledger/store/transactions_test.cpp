// The journal written as JSON straight from its rows: the same text, and the same refusal of a
// row that does not read, as the journal's records written by the shared JSON writer; its pages by
// key and its totals, against the whole list.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ledger/store/transactions.h"
#include "core/json/float_format.h"
#include "core/json/json.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::ledger {
namespace {

// Both helpers return the error's text in place of the JSON when the read fails, so one comparison
// of strings covers equal lists and equal refusals.
class JournalJson : public app::test::CommandTest {
 protected:
  // The journal's records written by the shared writer, or the text of the read's error.
  std::string written_from_records(const DdsTransactionFilter& filter) {
    auto rows = list_dds_transactions(db(), filter);
    if (!rows) return rows.error().message;
    return json::write(*rows).value_or("write failed");
  }

  std::string written_from_rows(const DdsTransactionFilter& filter) {
    auto text = list_dds_transactions_json(db(), filter);
    return text ? *text : text.error().message;
  }
};

TEST_F(JournalJson, AwkwardRowsAreWrittenAsTheirRecordsAre) {
  // The name holds quotes, a backslash and a four-byte character, and reaches the journal through
  // the counterparty_id of the first row below.
  run("INSERT INTO dds_counterparties (id, name) VALUES (1, 'ООО \"Ромашка\" \\ 🌼')");
  // The ids are the largest 64-bit integer and 2^53 + 1, which a double cannot hold, so an id
  // passed through a double would come out changed. The description mixes characters JSON must
  // escape (quotes, backslash, codes below 32) with code 127, which it need not. Empty strings
  // stand beside NULLs, since the two must stay apart in the output.
  run("INSERT INTO dds_transactions (id, date, direction, amount, account_id, to_account_id, category_id, "
      "counterparty_id, description, payment_status, expected_date, doc_number, comment, source, import_hash, "
      "created_at) VALUES "
      "(9223372036854775807, '2024-03-15', 'expense', 1234.5678, 1, NULL, 1, 1, "
      "'Оплата \"по счёту\" №5 \\ ' || char(10) || char(9) || char(1) || char(31) || char(127) || ' конец', "
      "'pending', '2024-04-01', '', 'знак ✓ и 𝄞', 'import_csv', "
      "'a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90', '2024-03-15 10:00:00'), "
      "(9007199254740993, '2024-03-14', 'transfer', 100, 2, 1, NULL, NULL, '', 'paid', NULL, NULL, NULL, "
      "'manual', NULL, '2024-03-14 09:00:00')");
  // Very small and very large values, down to the smallest positive double 5e-324, and one that
  // needs sixteen digits, so that both writers must agree on exponents and on shortest forms.
  const double amounts[] = {0.1, 1e-7, 1e17, 2.5e-5, 123456789012.34, 0.3333333333333333, 5e-324};
  int id = 1;
  for (double amount : amounts) {
    run("INSERT INTO dds_transactions (id, date, direction, amount) VALUES (" + std::to_string(id++) +
        ", '2024-03-01', 'income', " + json::format_float(amount) + ")");
  }
  run("INSERT INTO dds_transactions (id, date, direction, amount) VALUES (-42, '2024-03-01', 'tax', -0.0)");

  DdsTransactionFilter all;
  DdsTransactionFilter page;
  page.limit = 3;
  page.offset = 1;
  DdsTransactionFilter searched;
  searched.search = "Ромашка";
  DdsTransactionFilter none;
  none.direction = "нет такого";
  // The four filters cover the whole list, a page cut by limit and offset, a search, and a filter
  // that matches no row.
  for (const DdsTransactionFilter& filter : {all, page, searched, none}) {
    EXPECT_EQ(written_from_rows(filter), written_from_records(filter));
  }
  EXPECT_EQ(ok("dds_list_transactions"), written_from_records(all));
  // The comparison in the loop would also hold if both reads failed with the same text, so the
  // empty list is checked against its literal form.
  EXPECT_EQ(written_from_rows(none), "[]");
}

// Long lists whose rows grow longer down the list (the room taken after the first rows runs out
// and the text grows on) or shorter (it holds far more room than it needs).
TEST_F(JournalJson, LongListsAreWrittenWholeWhateverTheirFirstRowsPromised) {
  // The expression gives the number of repeated pieces in row i: 1 up to 1000 for the first, 1000
  // down to 1 for the second. All rows share one date, so trying both covers growing and shrinking
  // rows whichever way ids are sorted within a day.
  for (std::string_view length : {"i", "1001 - i"}) {
    run("DELETE FROM dds_transactions");
    // The hex text of n zero bytes is n pairs of "00", and each pair is replaced by a letter and a
    // quote. A piece takes 3 bytes in the table and 4 in JSON, where the quote is escaped, so a
    // row of 1000 pieces needs 4000 bytes for its description alone.
    run(fmt::format("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                    "INSERT INTO dds_transactions (id, date, direction, amount, description) "
                    "SELECT i, '2024-01-01', 'expense', i / 7.0, replace(hex(zeroblob({})), '00', 'ё\"') FROM n",
                    length));
    EXPECT_EQ(written_from_rows({}), written_from_records({})) << length;
  }
}

TEST_F(JournalJson, ARowThatDoesNotReadFailsTheListWithTheReadersError) {
  run("INSERT INTO dds_counterparties (id, name) VALUES (1, 'Поставщик')");
  run("INSERT INTO dds_transactions (id, date, direction, amount, counterparty_id) VALUES "
      "(1, '2024-03-01', 'income', 10, 1), (2, '2024-03-02', 'income', 20, 1)");
  // The faults are text that is not valid UTF-8, a word in the amount, and blobs in text columns,
  // in different rows. The last one breaks the joined counterparty's name, not the transaction
  // itself.
  const std::string_view faults[] = {
      "UPDATE dds_transactions SET description = CAST(X'41C328' AS TEXT) WHERE id = 1",
      "UPDATE dds_transactions SET amount = 'много' WHERE id = 1",
      "UPDATE dds_transactions SET comment = X'00' WHERE id = 2",
      "UPDATE dds_transactions SET date = X'32303234' WHERE id = 2",
      "UPDATE dds_counterparties SET name = CAST(X'D0' AS TEXT) WHERE id = 1",
  };
  for (std::string_view fault : faults) {
    // Each fault is undone before the next, so the error read belongs to that fault alone.
    // ROLLBACK TO restores the rows but leaves the savepoint open; RELEASE then closes it, and the
    // name can be used again in the next round.
    run("SAVEPOINT fault");
    run(std::string(fault));
    const std::string expected = written_from_records({});
    EXPECT_EQ(written_from_rows({}), expected) << fault;
    EXPECT_EQ(refused("dds_list_transactions"), "Ошибка: " + expected) << fault;
    // A JSON list begins with a bracket, so this proves that the fault really made the read fail;
    // without it two equal lists would pass the comparisons above.
    EXPECT_NE(expected.front(), '[') << fault;
    run("ROLLBACK TO fault");
    run("RELEASE fault");
  }
}

class JournalPages : public app::test::CommandTest {
 protected:
  // 130 rows on 9 days, several to a day and inserted out of date order, of three directions; a
  // third of them paid to a counterparty whose name holds "Аренда".
  void SetUp() override {
    // The base set-up comes first, since the inserts below need its database.
    CommandTest::SetUp();
    run("INSERT INTO dds_counterparties (id, name) VALUES (1, 'ООО Аренда'), (2, 'ИП Сидоров')");
    // As 7 and 9 share no factor, the rows spread evenly, 14 or 15 to a day: row 1 falls on
    // 2024-03-08 and row 2 on 2024-03-06. A page of 20 therefore has to end inside some day, where
    // the date alone cannot tell which row comes next and the id in the key must. Counterparty 1
    // gets 44 rows and counterparty 2 gets 17, less than a page; the others have none.
    run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 130) "
        "INSERT INTO dds_transactions (id, date, direction, amount, counterparty_id, description) "
        "SELECT i, '2024-03-0' || (1 + (i * 7) % 9), CASE i % 3 WHEN 0 THEN 'income' WHEN 1 THEN 'expense' "
        "ELSE 'transfer' END, i * 10.25, CASE WHEN i % 3 = 1 THEN 1 WHEN i % 5 = 0 THEN 2 END, 'платёж ' || i FROM n");
  }

  std::vector<DdsTransactionRow> listed(const DdsTransactionFilter& filter) {
    auto rows = list_dds_transactions(db(), filter);
    EXPECT_TRUE(rows) << rows.error().message;
    return rows.value_or(std::vector<DdsTransactionRow>{});
  }

  // The page's JSON is read back into records, so its rows can be compared with the list's and its
  // last row can give the next key. A failed call is reported and counts as an empty page, which
  // also ends the walk.
  std::vector<DdsTransactionRow> page(DdsTransactionFilter filter, const std::optional<JournalKey>& after,
                                      const std::optional<JournalKey>& before) {
    filter.limit = page_size;
    auto text = list_journal_page_json(db(), filter, after, before);
    EXPECT_TRUE(text) << text.error().message;
    auto rows = json::read<std::vector<DdsTransactionRow>>(text.value_or("[]"), json::Use::arguments);
    EXPECT_TRUE(rows) << text.value_or("");
    return rows.value_or(std::vector<DdsTransactionRow>{});
  }

  static std::vector<std::int64_t> ids(const std::vector<DdsTransactionRow>& rows) {
    std::vector<std::int64_t> ids;
    for (const auto& row : rows) ids.push_back(row.id.value_or(-1));
    return ids;
  }

  static JournalKey key_of(const DdsTransactionRow& row) { return {row.date, row.id.value_or(-1)}; }

  static constexpr std::int64_t page_size = 20;
};

// With the rows of the fixture these make walks of different lengths: 130 rows fill seven pages,
// the 44 expenses three, the 17 of counterparty 2 a single one, and the last filter gives no page
// at all.
std::vector<DdsTransactionFilter> filters_of_every_kind() {
  DdsTransactionFilter all;
  DdsTransactionFilter dated;
  dated.date_from = "2024-03-03";
  dated.date_to = "2024-03-07";
  DdsTransactionFilter expenses;
  expenses.direction = "expense";
  DdsTransactionFilter searched;
  searched.search = "Аренда";
  DdsTransactionFilter counterparty;
  counterparty.counterparty_id = 2;
  DdsTransactionFilter none;
  none.search = "нет такого";
  return {all, dated, expenses, searched, counterparty, none};
}

TEST_F(JournalPages, PagesByKeyDownAndBackUpAreTheSlicesOfTheWholeList) {
  for (const DdsTransactionFilter& filter : filters_of_every_kind()) {
    const auto whole = listed(filter);
    // Each page is asked for by the key of the last row before it until an empty one comes back;
    // all 130 rows take eight requests. The bound of 20 ends the loop if a faulty key keeps
    // returning rows.
    std::vector<std::vector<DdsTransactionRow>> down{page(filter, std::nullopt, std::nullopt)};
    while (!down.back().empty() && down.size() < 20) down.push_back(page(filter, key_of(down.back().back()), std::nullopt));
    // Drops the empty page that ended the walk. For a filter without matches nothing remains,
    // hence the check for an empty walk further down.
    down.pop_back();
    std::vector<DdsTransactionRow> walked;
    for (std::size_t at = 0; at < down.size(); ++at) {
      const std::size_t start = at * page_size;
      // Stops the test before the slice below would take iterators past the end of the list.
      ASSERT_LT(start, whole.size());
      const auto end = std::min<std::size_t>(start + page_size, whole.size());
      const std::vector slice(whole.begin() + static_cast<std::ptrdiff_t>(start),
                              whole.begin() + static_cast<std::ptrdiff_t>(end));
      EXPECT_EQ(ids(down[at]), ids(slice)) << "page " << at + 1;
      if (at > 0) {
        // Going up from the first row of a page must give back the page before it, in the same
        // order and without that row.
        EXPECT_EQ(ids(page(filter, std::nullopt, key_of(down[at].front()))), ids(down[at - 1])) << "up to " << at;
      }
      walked.insert(walked.end(), down[at].begin(), down[at].end());
    }
    // The checks by page cannot see rows missing after the last page; the joined walk can.
    EXPECT_EQ(ids(walked), ids(whole));
    if (!down.empty()) {
      // The other checks compare ids alone; here every field of the first page is compared through
      // its JSON.
      const std::vector first(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(down.front().size()));
      EXPECT_EQ(json::write(down.front()).value_or("page"), json::write(first).value_or("list"));
    }
  }
}

TEST_F(JournalPages, TotalsAreTheCountAndSumsOfTheWholeListWhateverItsPaging) {
  // The filter is a copy because limit and offset are set on it below, after the expected sums
  // were taken over the unpaged list.
  for (DdsTransactionFilter filter : filters_of_every_kind()) {
    JournalTotals expected;
    for (const auto& row : listed(filter)) {
      ++expected.count;
      if (row.direction == "income") expected.income += row.amount;
      if (row.direction == "expense") expected.expense += row.amount;
    }
    // The totals must ignore both: with them applied, the count could not exceed 5.
    filter.limit = 5;
    filter.offset = 3;
    auto totals = sum_journal(db(), filter);
    ASSERT_TRUE(totals) << totals.error().message;
    EXPECT_EQ(totals->count, expected.count);
    EXPECT_NEAR(totals->income, expected.income, 1e-6);
    EXPECT_NEAR(totals->expense, expected.expense, 1e-6);
  }
}

}  // namespace
}  // namespace quillon::ledger
