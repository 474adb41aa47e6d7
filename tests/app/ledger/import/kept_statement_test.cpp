// The statement preview kept on the native side: its figures and rows a page at a time are those
// of the whole preview, its import stores what the whole preview's import stored with each row's
// chosen category, and a preview replaced or forgotten (the cabinet's wipe) answers a sentence.

#include "app/ledger/import/kept_statement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/json/json.h"
#include "tests/app/commands/command_test_support.h"
#include "tests/app/ledger/statement_fixtures.h"

namespace quillon::ledger {
namespace {

using test::json_byte_array;

// Seven rows, the fourth of them twice.
const std::string seven_rows =
    "Дата;Дебет;Кредит;Назначение\n"
    "15.03.2024;;10;первая\n16.03.2024;20;;аренда склада\n17.03.2024;;30;третья\n18.03.2024;40;;четвёртая\n"
    "18.03.2024;40;;четвёртая\n19.03.2024;;50;аренда\n20.03.2024;60;;седьмая\n";

// Every preview in these tests reads the same seven-row file against one mapping rule, so the two
// rows that mention "аренда" come with category 14 suggested. The helpers send the file either
// through the command that returns the whole preview or through the one that keeps it and returns
// a page with an id, and the tests compare the two.
class KeptStatementTest : public app::test::CommandTest {
 protected:
  void SetUp() override {
    // The vault root is the folder that holds the test database.
    state().vault_root = path().parent_path();
    ok("dds_save_mapping_rule", R"({"rule":{"match_field":"description_contains","match_value":"аренда","category_id":14}})");
  }

  // The extra text goes in just before the closing brace, so it has to bring its own leading
  // comma, as in ,"limit":3.
  std::string file_arguments(std::string_view extra = "") {
    return fmt::format(R"({{"fileBytes":{},"bank":"sber"{}}})", json_byte_array(seven_rows), extra);
  }

  DdsStatementPreview whole_preview() {
    return json::read<DdsStatementPreview>(ok("dds_parse_statement", file_arguments()), json::Use::arguments).value();
  }

  DdsStatementPreviewPage preview(std::string_view extra = "") {
    return json::read<DdsStatementPreviewPage>(ok("dds_preview_statement", file_arguments(extra)), json::Use::arguments)
        .value();
  }

  // This name hides the fixture's own rows(), which runs SQL, so journal() has to call that one by
  // its class name.
  std::vector<DdsParsedTransaction> rows(const std::string& id, int offset, int limit) {
    return json::read<std::vector<DdsParsedTransaction>>(
               ok("dds_statement_rows", fmt::format(R"({{"previewId":"{}","offset":{},"limit":{}}})", id, offset, limit)),
               json::Use::arguments)
        .value();
  }

  // The ids only set the order and are not among the columns, so two imports can be compared
  // although their rows were given different ids.
  std::vector<std::string> journal() {
    return CommandTest::rows("SELECT date, amount, category_id, description FROM dds_transactions ORDER BY id");
  }
};

// Comparing rows as JSON covers all the written fields at once and prints readable text when they
// differ.
std::string written(const std::vector<DdsParsedTransaction>& rows) { return json::write(rows).value_or("?"); }

TEST_F(KeptStatementTest, TheFiguresAndEveryPageAreThoseOfTheWholePreview) {
  // The journal holds the first row already: the previews mark it a duplicate.
  const DdsParsedTransaction first_row = whole_preview().transactions.front();
  ok("dds_import_statement",
     R"({"transactions":)" + json::write(std::vector{first_row}).value() + R"(,"accountId":2,"rawRefSha":null})");
  // Taken again after the import, so this preview and the paged one see the same journal.
  const DdsStatementPreview whole = whole_preview();
  // The one duplicate is the row just imported. The file's own repeated line is not counted, since
  // the journal does not hold it yet.
  ASSERT_EQ(whole.duplicate_count, 1);
  const DdsStatementPreviewPage first = preview(R"(,"limit":3)");
  EXPECT_EQ(std::tie(first.bank, first.total, first.new_count, first.duplicate_count, first.unknown_counterparties,
                     first.classified_count, first.raw_ref_sha),
            std::tie(whole.bank, whole.total, whole.new_count, whole.duplicate_count, whole.unknown_counterparties,
                     whole.classified_count, whole.raw_ref_sha));
  // slice() does not check its bounds, so the size is asserted before it is used.
  ASSERT_EQ(whole.transactions.size(), 7u);
  // Copies the half-open range from..to: slice(3, 6) gives positions 3, 4 and 5, the same rows as
  // offset 3 with limit 3.
  const auto slice = [&](std::size_t from, std::size_t to) {
    return std::vector(whole.transactions.begin() + static_cast<std::ptrdiff_t>(from),
                       whole.transactions.begin() + static_cast<std::ptrdiff_t>(to));
  };
  EXPECT_EQ(written(first.transactions), written(slice(0, 3)));
  EXPECT_EQ(written(rows(first.preview_id, 3, 3)), written(slice(3, 6)));
  EXPECT_EQ(written(rows(first.preview_id, 6, 3)), written(slice(6, 7)));
  // An offset past the end answers an empty list, not an error, and the page before it simply
  // holds the one remaining row.
  EXPECT_EQ(written(rows(first.preview_id, 9, 3)), "[]");
  // Without a limit the first page holds the whole statement.
  EXPECT_EQ(preview().transactions.size(), 7u);
}

TEST_F(KeptStatementTest, TheImportStoresTheNewRowsEachWithItsChosenCategoryAsTheWholeImportDid) {
  // The whole preview imported as the page once sent it: the new rows, the second without category.
  DdsStatementPreview whole = whole_preview();
  // Builds the rows a caller would send back: the duplicates dropped, position 1 stripped of its
  // suggested category, position 2 given category 6, and the others left as suggested.
  std::vector<DdsParsedTransaction> sent;
  for (std::size_t position = 0; position < whole.transactions.size(); ++position) {
    if (whole.transactions[position].is_duplicate) continue;
    sent.push_back(whole.transactions[position]);
    if (position == 1) sent.back().suggested_category_id.reset();
    if (position == 2) sent.back().suggested_category_id = 6;
  }
  const std::string sent_json = json::write(sent).value();
  const std::string expected_answer =
      ok("dds_import_statement", R"({"transactions":)" + sent_json + R"(,"accountId":2,"rawRefSha":null})");
  const auto expected = journal();
  // Empties the journal so that the second import starts from the same state. Otherwise its rows
  // would meet those of the first import as duplicates.
  run("DELETE FROM dds_transactions");

  // The page holds only two rows, yet a choice below names position 2: choices count positions in
  // the whole kept statement. A null category removes the suggestion, rows without a choice keep
  // theirs, and position 99 is past the seven rows and has no effect.
  const DdsStatementPreviewPage kept = preview(R"(,"limit":2)");
  const std::string answer = ok(
      "dds_import_kept_statement",
      fmt::format(R"({{"previewId":"{}","accountId":2,"choices":[{{"position":1,"category_id":null}},)"
                  R"({{"position":2,"category_id":6}},{{"position":99,"category_id":6}}]}})",
                  kept.preview_id));
  EXPECT_EQ(answer, expected_answer);
  EXPECT_EQ(journal(), expected);
  // Each of the seven rows also carries the reference to the raw file from the preview. It is
  // checked separately because journal() does not select that column.
  EXPECT_EQ(integer("SELECT count(*) FROM dds_transactions WHERE raw_ref_sha = '" + *kept.raw_ref_sha + "'"), 7);
}

TEST_F(KeptStatementTest, AReplacedOrForgottenPreviewAnswersASentenceAndImportsNothing) {
  const std::string gone = "Выписка больше не загружена — выберите файл ещё раз.";
  // The same file is previewed twice. Each preview gets its own id and the second replaces the
  // first, so the older id is refused although its content is the same as what is now kept.
  const DdsStatementPreviewPage older = preview();
  const DdsStatementPreviewPage newer = preview();
  EXPECT_NE(older.preview_id, newer.preview_id);
  EXPECT_EQ(refused("dds_statement_rows", R"({"previewId":")" + older.preview_id + R"(","offset":0})"), gone);
  EXPECT_EQ(refused("dds_import_kept_statement", R"({"previewId":")" + older.preview_id + R"(","accountId":2,"choices":[]})"),
            gone);
  state().kept_statement.replace(nullptr);  // as the cabinet's wipe forgets it
  EXPECT_EQ(refused("dds_statement_rows", R"({"previewId":")" + newer.preview_id + R"(","offset":0})"), gone);
  // The refused import must not fall back on the newer preview, so the journal stays empty.
  EXPECT_EQ(integer("SELECT count(*) FROM dds_transactions"), 0);
}

}  // namespace
}  // namespace quillon::ledger
