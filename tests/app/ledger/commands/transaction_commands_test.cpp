// The ledger journal through its commands: what a save stores and lists, the journal filter, what
// an update keeps, marking paid and deleting.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/ledger/records/transaction_rows.h"
#include "core/json/json.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::ledger {
namespace {

// Adds two shortcuts to the command fixture: one saves a transaction given as bare JSON, the other
// reduces a journal listing to its ids. The tests save into an empty journal, so the saved rows
// get the ids 1, 2, 3 in the order of the calls, and the expected lists rely on that.
class JournalCommands : public app::test::CommandTest {
 protected:
  // Doubled braces are fmt's escape for a single one, so the text becomes {"tx":...} with the
  // transaction in place of the inner pair. The answer is the id as text.
  std::string save(std::string_view tx) { return ok("dds_save_transaction", fmt::format(R"({{"tx":{}}})", tx)); }

  // The ids the journal lists for `payload`, in its order.
  std::vector<std::int64_t> listed_ids(std::string_view payload) {
    // A listing that does not parse is reported with its payload and gives an empty list. A row
    // without an id would show up as -1, so the comparison fails visibly instead of passing over
    // the row.
    auto rows = json::read<std::vector<DdsTransactionRow>>(ok("dds_list_transactions", payload), json::Use::arguments);
    EXPECT_TRUE(rows) << payload;
    std::vector<std::int64_t> ids;
    for (const auto& row : rows.value_or(std::vector<DdsTransactionRow>{})) ids.push_back(row.id.value_or(-1));
    return ids;
  }
};

TEST_F(JournalCommands, ANewRowTakesTheDefaultsAndListsEveryKey) {
  EXPECT_EQ(save(R"({"date":"2024-03-15","direction":"expense","amount":100})"), "1");
  // The creation time differs from run to run, so it is read from the table and put into the
  // expected answer. Its 19 characters are the length of a date and time such as "2024-03-15
  // 08:00:00".
  const std::string created_at = db::test::text(db(), "SELECT created_at FROM dds_transactions WHERE id = 1");
  EXPECT_EQ(created_at.size(), 19u) << created_at;
  // The whole answer is compared, which fixes the order of the keys, the nulls written out for
  // absent values, and the amount 100 coming back as 100.0.
  EXPECT_EQ(ok("dds_list_transactions"),
            fmt::format(R"([{{"id":1,"date":"2024-03-15","direction":"expense","amount":100.0,"account_id":null,)"
                        R"("to_account_id":null,"category_id":null,"counterparty_id":null,"description":"",)"
                        R"("payment_status":"paid","expected_date":null,"doc_number":null,"comment":null,)"
                        R"("source":"manual","import_hash":null,"created_at":"{}","account_name":null,)"
                        R"("to_account_name":null,"category_name":null,"counterparty_name":null}}])",
                        created_at));
  // An identical transaction is stored again as row 2. Neither has an import hash, and SQLite does
  // not treat two nulls as equal under a unique constraint.
  EXPECT_EQ(save(R"({"date":"2024-03-15","direction":"expense","amount":100})"), "2");
}

TEST_F(JournalCommands, RowsTheArgumentsOrTheTableRefuseStoreNothing) {
  // This row holds the hash "h1" that the last case below collides with.
  save(R"({"date":"2024-03-01","direction":"income","amount":1,"import_hash":"h1"})");
  struct Case {
    std::string_view tx;
    std::string_view answer;
  };
  // The first two cases fail while the arguments are read, the last two when the table refuses the
  // insert, which is why the messages differ in form. A description may be left out, as the other
  // cases do, but an explicit null is refused.
  const Case cases[] = {
      {R"({"date":"2024-03-15","direction":"expense","amount":100,"description":null})",
       "invalid args `tx` for command `dds_save_transaction`: invalid type: null, expected a string"},
      {R"({"date":"2024-03-15","direction":"expense"})",
       "invalid args `tx` for command `dds_save_transaction`: missing field `amount`"},
      {R"({"date":"2024-03-15","direction":"expense","amount":100,"account_id":999})",
       "Ошибка: FOREIGN KEY constraint failed"},
      {R"({"date":"2024-03-15","direction":"expense","amount":100,"import_hash":"h1"})",
       "Ошибка: UNIQUE constraint failed: dds_transactions.import_hash"},
  };
  for (const auto& [tx, answer] : cases) {
    EXPECT_EQ(refused("dds_save_transaction", fmt::format(R"({{"tx":{}}})", tx)), answer) << tx;
  }
  EXPECT_EQ(refused("dds_save_transaction"),
            "invalid args `tx` for command `dds_save_transaction`: command dds_save_transaction missing required key tx");
  // The one row is the one saved at the start of the test.
  EXPECT_EQ(integer("SELECT count(*) FROM dds_transactions"), 1);
}

TEST_F(JournalCommands, TheFilterSelectsSortsAndPages) {
  // The first counterparty of a new vault gets id 1, which the transaction below refers to. Its
  // name is there for the search cases.
  ok("dds_save_counterparty", R"({"counterparty":{"name":"ООО Ромашка"}})");
  save(R"({"date":"2024-03-10","direction":"income","amount":1000,"account_id":1,"counterparty_id":1,)"
       R"("description":"Оплата WB"})");
  // This transfer goes from account 2 into account 1. The case that filters by account 1 expects
  // only rows 3 and 1, so the filter looks at the source account and not at the target.
  save(R"({"date":"2024-03-11","direction":"transfer","amount":100,"account_id":2,"to_account_id":1})");
  save(R"({"date":"2024-03-11","direction":"expense","amount":300,"account_id":1,"description":"Аренда склада"})");
  // The search follows SQLite's LIKE: "%" matches everything and "_" one character, so "А_енда"
  // finds row 3. Only ASCII letters ignore case: "wb" finds "WB", but "аренда" misses "Аренда".
  // Counterparty names are searched as well, so "Ромашка" finds row 1. The payload with the quote
  // is looked for as plain text; if the quote ended the string, OR 1=1 would list all three rows.
  struct Case {
    std::string_view payload;
    std::vector<std::int64_t> ids;
  };
  // The newest date comes first, and within a date the higher id, hence 3, 2, 1. Both date limits
  // are inclusive. A limit of 0 lists nothing, -1 lifts the limit, and an offset works without a
  // limit. An empty search does not filter, but an empty direction is compared like any other
  // value and matches nothing.
  const std::vector<Case> cases = {
      {"{}", {3, 2, 1}},
      {R"({"filter":null})", {3, 2, 1}},
      {R"({"filter":{}})", {3, 2, 1}},
      {R"({"filter":{"offset":2}})", {1}},
      {R"({"filter":{"limit":0}})", {}},
      {R"({"filter":{"limit":-1}})", {3, 2, 1}},
      {R"({"filter":{"limit":1,"offset":1}})", {2}},
      {R"({"filter":{"date_from":"2024-03-11","date_to":"2024-03-11"}})", {3, 2}},
      {R"({"filter":{"date_to":"2024-03-10"}})", {1}},
      {R"({"filter":{"account_id":1}})", {3, 1}},
      {R"({"filter":{"direction":""}})", {}},
      {R"({"filter":{"direction":"tax"}})", {}},
      {R"({"filter":{"direction":"income","counterparty_id":1}})", {1}},
      {R"({"filter":{"category_id":6}})", {}},
      {R"({"filter":{"search":"%"}})", {3, 2, 1}},
      {R"({"filter":{"search":""}})", {3, 2, 1}},
      {R"({"filter":{"search":"wb"}})", {1}},
      {R"({"filter":{"search":"аренда"}})", {}},
      {R"({"filter":{"search":"Аренда"}})", {3}},
      {R"({"filter":{"search":"ромашка"}})", {}},
      {R"({"filter":{"search":"Ромашка"}})", {1}},
      {R"({"filter":{"search":"А_енда"}})", {3}},
      {R"({"filter":{"search":"x') OR 1=1 --"}})", {}},
  };
  for (const auto& [payload, ids] : cases) EXPECT_EQ(listed_ids(payload), ids) << payload;

  EXPECT_EQ(refused("dds_list_transactions", R"({"filter":{"limit":"1"}})"),
            "invalid args `filter` for command `dds_list_transactions`: invalid type: string \"1\", expected i64");
  const auto transfer = json::read<std::vector<DdsTransactionRow>>(
      ok("dds_list_transactions", R"({"filter":{"direction":"transfer"}})"), json::Use::arguments);
  // Exactly one row has to be there before front() is read. Its two names come from accounts 2 and
  // 1, so source and target are looked up separately.
  ASSERT_TRUE(transfer && transfer->size() == 1);
  EXPECT_EQ(transfer->front().account_name, "Сбер Бизнес");
  EXPECT_EQ(transfer->front().to_account_name, "Точка Банк");
}

TEST_F(JournalCommands, TheJournalTabsPageStartsAtItsKeyAndItsTotalsSumTheWholeFilter) {
  // The fractions .5 and .25 are exact in binary, so the totals further down can be compared as
  // text without rounding noise.
  save(R"({"date":"2024-03-10","direction":"income","amount":1000.5,"description":"Оплата WB"})");
  save(R"({"date":"2024-03-11","direction":"transfer","amount":100,"account_id":2,"to_account_id":1})");
  save(R"({"date":"2024-03-11","direction":"expense","amount":300.25,"description":"Аренда склада"})");
  save(R"({"date":"2024-03-11","direction":"tax","amount":7})");
  struct Case {
    std::string_view payload;
    std::vector<std::int64_t> ids;
  };
  // The key is a date with an id and is itself left out of the page. After (11 March, 3) come 2
  // and 1. Before (10 March, 1) come 3 and 2, the rows nearest to the key and still newest first,
  // not the top of the list with 4 and 3. Before row 3 only row 4 is left, so that page is short.
  // In the last case the key is a tax row that the filter excludes: it marks a position and need
  // not be listed itself.
  const std::vector<Case> cases = {
      {"{}", {4, 3, 2, 1}},
      {R"({"filter":{"limit":2},"after":null,"before":null})", {4, 3}},
      {R"({"filter":{"limit":2},"after":{"date":"2024-03-11","id":3}})", {2, 1}},
      {R"({"filter":{"limit":2},"before":{"date":"2024-03-10","id":1}})", {3, 2}},
      {R"({"filter":{"limit":2},"before":{"date":"2024-03-11","id":3}})", {4}},
      {R"({"filter":{"limit":2,"direction":"expense"},"after":{"date":"2024-03-11","id":4}})", {3}},
  };
  for (const auto& [payload, ids] : cases) {
    // This repeats the steps of listed_ids because that helper is tied to the plain listing
    // command.
    auto rows = json::read<std::vector<DdsTransactionRow>>(ok("dds_journal_page", payload), json::Use::arguments);
    ASSERT_TRUE(rows) << payload;
    std::vector<std::int64_t> listed;
    for (const auto& row : *rows) listed.push_back(row.id.value_or(-1));
    EXPECT_EQ(listed, ids) << payload;
  }
  // The limit of 1 does not affect the totals: all four rows are counted. The transfer of 100 and
  // the tax of 7 are part of the count but of neither sum.
  EXPECT_EQ(ok("dds_journal_totals", R"({"filter":{"limit":1}})"), R"({"count":4,"income":1000.5,"expense":300.25})");
  // When nothing matches, the sums are 0.0 and not null.
  EXPECT_EQ(ok("dds_journal_totals", R"({"filter":{"search":"нет"}})"), R"({"count":0,"income":0.0,"expense":0.0})");
  EXPECT_EQ(refused("dds_journal_page", R"({"after":{"date":"2024-03-11"}})"),
            "invalid args `after` for command `dds_journal_page`: missing field `id`");
}

TEST_F(JournalCommands, AnUpdateKeepsTheImportFieldsAndMarkingPaidMovesTheDate) {
  EXPECT_EQ(save(R"({"date":"2024-03-01","direction":"income","amount":5,"source":"import_csv","import_hash":"h1"})"),
            "1");
  // Sets the creation time and the raw reference to values that no command would produce here, so
  // an update that rewrote them would show.
  run("UPDATE dds_transactions SET created_at = '2024-03-01 08:00:00', raw_ref_sha = 'r' WHERE id = 1");
  // The payload tries to change the source, the hash and the creation time as well, and carries a
  // category_name that is not a stored value.
  EXPECT_EQ(save(R"({"id":1,"date":"2024-03-02","direction":"income","amount":6.5,"description":"новое",)"
                 R"("source":"manual","import_hash":"h2","created_at":"x","category_name":"y"})"),
            "1");
  // Only the date, amount and description follow the payload. The source, hash, creation time and
  // raw reference keep their first values, so a manual edit does not cut a row's tie to its
  // import.
  EXPECT_EQ(rows("SELECT date, amount, description, source, import_hash, created_at, raw_ref_sha FROM dds_transactions"),
            std::vector<std::string>{"2024-03-02|6.5|новое|import_csv|h1|2024-03-01 08:00:00|r"});
  // An unknown id is echoed like a successful update, but no row is created, as the count of 1
  // shows.
  EXPECT_EQ(save(R"({"id":999,"date":"2024-03-02","direction":"income","amount":1})"), "999");
  EXPECT_EQ(integer("SELECT count(*) FROM dds_transactions"), 1);

  // Row 4 has an expected date and row 5 has none, which shows what marking as paid does in either
  // case.
  run("INSERT INTO dds_transactions (id, date, direction, amount, payment_status, expected_date) VALUES "
      "(4, '2024-03-05', 'expense', 10, 'pending', '2024-03-20'), (5, '2024-03-06', 'expense', 10, 'planned', NULL)");
  // A given paidDate becomes the date of the transaction, a null one leaves the date as it was,
  // and an unknown id is passed over with null. The expected date is not touched, so row 4 still
  // shows that it was planned for 20 March.
  EXPECT_EQ(ok("dds_mark_transaction_paid", R"({"id":4,"paidDate":"2024-04-01"})"), "null");
  EXPECT_EQ(ok("dds_mark_transaction_paid", R"({"id":5,"paidDate":null})"), "null");
  EXPECT_EQ(ok("dds_mark_transaction_paid", R"({"id":999})"), "null");
  EXPECT_EQ(rows("SELECT id, date, payment_status, expected_date FROM dds_transactions WHERE id > 1 ORDER BY id"),
            (std::vector<std::string>{"4|2024-04-01|paid|2024-03-20", "5|2024-03-06|paid|NULL"}));
}

TEST_F(JournalCommands, DeletingATransactionDeletesItsFundAllocations) {
  save(R"({"date":"2024-03-01","direction":"income","amount":5})");
  save(R"({"date":"2024-03-02","direction":"income","amount":6})");
  // Transaction 1 has two allocations and transaction 2 has one, so the delete must remove several
  // rows and still spare the other transaction's.
  run("INSERT INTO dds_fund_allocations (transaction_id, fund_account_id, amount) VALUES (1, 8, 1), (1, 9, 2), "
      "(2, 8, 3)");
  EXPECT_EQ(ok("dds_delete_transaction", R"({"id":1})"), "null");
  EXPECT_EQ(ok("dds_delete_transaction", R"({"id":999})"), "null");
  // Only the allocation of transaction 2 is left. The allocations go with their transaction,
  // unlike the transactions themselves, which stay when their account is deleted.
  EXPECT_EQ(rows("SELECT transaction_id, amount FROM dds_fund_allocations"), std::vector<std::string>{"2|3"});
  EXPECT_EQ(listed_ids("{}"), std::vector<std::int64_t>{2});
}

}  // namespace
}  // namespace quillon::ledger
