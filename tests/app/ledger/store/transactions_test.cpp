// The journal written as JSON straight from its rows: the same text, and the same refusal of a
// row that does not read, as the journal's records written by the shared JSON writer.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "app/ledger/store/transactions.h"
#include "core/json/float_format.h"
#include "core/json/json.h"
#include "tests/app/commands/command_test_support.h"

namespace quillon::ledger {
namespace {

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
  run("INSERT INTO dds_counterparties (id, name) VALUES (1, 'ООО \"Ромашка\" \\ 🌼')");
  run("INSERT INTO dds_transactions (id, date, direction, amount, account_id, to_account_id, category_id, "
      "counterparty_id, description, payment_status, expected_date, doc_number, comment, source, import_hash, "
      "created_at) VALUES "
      "(9223372036854775807, '2024-03-15', 'expense', 1234.5678, 1, NULL, 1, 1, "
      "'Оплата \"по счёту\" №5 \\ ' || char(10) || char(9) || char(1) || char(31) || char(127) || ' конец', "
      "'pending', '2024-04-01', '', 'знак ✓ и 𝄞', 'import_csv', "
      "'a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90', '2024-03-15 10:00:00'), "
      "(9007199254740993, '2024-03-14', 'transfer', 100, 2, 1, NULL, NULL, '', 'paid', NULL, NULL, NULL, "
      "'manual', NULL, '2024-03-14 09:00:00')");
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
  for (const DdsTransactionFilter& filter : {all, page, searched, none}) {
    EXPECT_EQ(written_from_rows(filter), written_from_records(filter));
  }
  EXPECT_EQ(ok("dds_list_transactions"), written_from_records(all));
  EXPECT_EQ(written_from_rows(none), "[]");
}

// Long lists whose rows grow longer down the list (the room taken after the first rows runs out
// and the text grows on) or shorter (it holds far more room than it needs).
TEST_F(JournalJson, LongListsAreWrittenWholeWhateverTheirFirstRowsPromised) {
  for (std::string_view length : {"i", "1001 - i"}) {
    run("DELETE FROM dds_transactions");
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
  const std::string_view faults[] = {
      "UPDATE dds_transactions SET description = CAST(X'41C328' AS TEXT) WHERE id = 1",
      "UPDATE dds_transactions SET amount = 'много' WHERE id = 1",
      "UPDATE dds_transactions SET comment = X'00' WHERE id = 2",
      "UPDATE dds_transactions SET date = X'32303234' WHERE id = 2",
      "UPDATE dds_counterparties SET name = CAST(X'D0' AS TEXT) WHERE id = 1",
  };
  for (std::string_view fault : faults) {
    run("SAVEPOINT fault");
    run(std::string(fault));
    const std::string expected = written_from_records({});
    EXPECT_EQ(written_from_rows({}), expected) << fault;
    EXPECT_EQ(refused("dds_list_transactions"), "Ошибка: " + expected) << fault;
    EXPECT_NE(expected.front(), '[') << fault;
    run("ROLLBACK TO fault");
    run("RELEASE fault");
  }
}

}  // namespace
}  // namespace quillon::ledger
