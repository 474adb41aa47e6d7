// The statement commands: the preview (bank names, the kept file, hashes, duplicates, suggestions),
// the import and its duplicates, and that neither a bad file nor a failed import changes the journal.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/hash/sha256.h"
#include "tests/app/commands/command_test_support.h"
#include "tests/app/ledger/statement_fixtures.h"

namespace quillon::ledger {
namespace {

using test::json_byte_array;
using test::statement_fixture;

// Drives the statement preview and import commands through their JSON arguments and answers, and
// checks what they leave in the database. A typical test sends file bytes and a bank name to the
// preview, then hands the previewed transactions array back to the import, either cut out of the
// answer or as the literal in sber_rows. The fixture builds arguments by joining strings, so
// several helper parameters are pieces of JSON text rather than plain values. Call order matters:
// a preview flags a row as duplicate once an import has stored it. Tests of refused calls also
// count stored rows, because an error message alone does not prove that nothing was written.
constexpr std::string_view sber_rows =
    R"([{"date":"2024-03-15","direction":"income","amount":1500.0,"description":"Оплата по счету 15",)"
    R"("counterparty_name":"ООО Поставщик","counterparty_inn":"7701234567","doc_number":"123",)"
    R"("import_hash":"65c43f938981a3e07b962d2ec1f5ebbe5d39f14652c71f46524607f4f96010e5","is_duplicate":false,)"
    R"("suggested_category_id":6,"suggested_counterparty_id":1},)"
    R"({"date":"2024-03-16","direction":"expense","amount":2000.5,"description":"Аренда",)"
    R"("counterparty_name":"ИП Иванов","counterparty_inn":null,"doc_number":"124",)"
    R"("import_hash":"63f8837c6c9f6a706019c684d7fff679d84d86d87afd28e307f696081e0e98b2","is_duplicate":false,)"
    R"("suggested_category_id":14,"suggested_counterparty_id":null}])";

// Rebuilds the key expected for a kept file: endpoint, parameter JSON and body are joined without
// separators and hashed. For sber the hashed text starts with bank_statement_sber{"bank":"sber"}
// and goes straight on with the file's bytes. The bank must be the canonical name, because an
// alias would give another key.
std::string raw_key(std::string_view bank, std::string_view body) {
  return hash::sha256_hex(std::string("bank_statement_") + std::string(bank) + R"({"bank":")" + std::string(bank) +
                          R"("})" + std::string(body));
}

class StatementImport : public app::test::CommandTest {
 protected:
  // The raw store works under this root; AFailedRawKeepWarnsAndStillPreviews blocks raw_cache in
  // the same folder, so the two paths must stay in step.
  void SetUp() override { state().vault_root = path().parent_path(); }

  // The bytes travel as a JSON number array, so files that are not valid UTF-8 can be sent
  // unchanged. The bank is pasted in without escaping and must hold no quote or backslash.
  std::string parse(std::string_view bytes, std::string_view bank) {
    return ok("dds_parse_statement", R"({"fileBytes":)" + json_byte_array(bytes) + R"(,"bank":")" + std::string(bank) + "\"}");
  }
  std::string refused_parse(std::string_view bytes, std::string_view bank) {
    return refused("dds_parse_statement",
                   R"({"fileBytes":)" + json_byte_array(bytes) + R"(,"bank":")" + std::string(bank) + "\"}");
  }
  // The account and raw_ref go into the arguments as JSON text. A string reference therefore needs
  // its own quotes, as in the default, while null is passed as a bare word.
  std::string import(std::string_view transactions, std::string_view account = "2",
                     std::string_view raw_ref = R"("r")") {
    return ok("dds_import_statement", R"({"transactions":)" + std::string(transactions) + R"(,"accountId":)" +
                                          std::string(account) + R"(,"rawRefSha":)" + std::string(raw_ref) + "}");
  }
  // Sets up the state that the suggestions in sber_rows depend on. The row "Оплата по счету 15"
  // fits both the counterparty's default category 6 and the ОПЛАТА rule's category 12, and 6 is
  // expected, so the counterparty wins over the rule. "Аренда" has no known counterparty and gets
  // 14 from its rule. Both rules differ from the descriptions in letter case, so matching must
  // ignore case for Cyrillic too.
  void add_counterparty_and_rules() {
    ok("dds_save_counterparty",
       R"({"counterparty":{"name":"ООО Поставщик","inn":"7701234567","default_category_id":6}})");
    ok("dds_save_mapping_rule",
       R"({"rule":{"match_field":"description_contains","match_value":"аренда","category_id":14}})");
    ok("dds_save_mapping_rule",
       R"({"rule":{"match_field":"description_contains","match_value":"ОПЛАТА","category_id":12}})");
  }
  // The previewed transactions array of a preview that has some.
  static std::string transactions_of(const std::string& preview) {
    // Takes the text from the first "[{" through the first "}]". With an empty transactions array
    // "[{" is not found and substr throws, and a description containing "}]," would cut the array
    // short.
    const std::size_t begin = preview.find("[{");
    return preview.substr(begin, preview.find("}],") + 2 - begin);
  }
  std::int64_t journal_count() { return integer("SELECT count(*) FROM dds_transactions"); }
};

TEST_F(StatementImport, AHeaderOnlyFileIsKeptAndPreviewsNoRows) {
  const std::string header = "Дата операции;Сумма по дебету;Сумма по кредиту";
  // The upper-case Cyrillic name is accepted as an alias, and the answer carries the canonical
  // "sber".
  EXPECT_EQ(parse(header, "СБЕР"),
            R"({"bank":"sber","transactions":[],"total":0,"new_count":0,"duplicate_count":0,)"
            R"("unknown_counterparties":[],"classified_count":0,)"
            R"("raw_ref_sha":"ca602401a2bdb94612ece0188aa978baec72dd57889883ea9f262d8d467ec699"})");
  // The endpoint and params_json are the same two texts that raw_key joins in front of the body,
  // so a change to either one also changes the hashes.
  EXPECT_EQ(rows("SELECT endpoint, params_json, api_version, seller_id, content_type FROM raw_index"),
            std::vector<std::string>{R"(bank_statement_sber|{"bank":"sber"}|NULL|1|text/csv)"});
  for (const std::string bank : {"т-банк", "tbank"}) {
    EXPECT_NE(parse(header, bank).find(R"({"bank":"tinkoff",)"), std::string::npos) << bank;
  }
  // Both aliases must be filed under the canonical endpoint. DISTINCT leaves open how many rows
  // the two previews of the same bytes produce.
  EXPECT_EQ(rows("SELECT DISTINCT endpoint FROM raw_index WHERE endpoint LIKE '%tinkoff'"),
            std::vector<std::string>{"bank_statement_tinkoff"});
}

TEST_F(StatementImport, AnUnsupportedBankQuotesTheLowerCasedNameAndKeepsNothing) {
  // The Latin "t-bank" is no alias, although the Cyrillic "т-банк" and the Latin "tbank" are.
  EXPECT_EQ(refused_parse("x", "T-Bank"), "Неподдерживаемый банк: 't-bank'. Доступно: tochka, sber, alfa, tinkoff");
  // The name is lower-cased but not trimmed, so a leading space is enough for a refusal.
  EXPECT_EQ(refused_parse("x", " sber"), "Неподдерживаемый банк: ' sber'. Доступно: tochka, sber, alfa, tinkoff");
  // The bank name has to be checked before the file is kept; otherwise a refused call would leave
  // a raw row behind.
  EXPECT_EQ(integer("SELECT count(*) FROM raw_index"), 0);
}

TEST_F(StatementImport, PreviewsHashesSuggestionsAndUnknownCounterparties) {
  add_counterparty_and_rules();
  const std::string file = statement_fixture("sber.csv");
  const std::string preview = parse(file, "sber");
  // A row counts as classified when it has a suggested category. The second row is therefore
  // counted although its counterparty is listed as unknown, which gives 2 classified and 1
  // unknown.
  const std::string expected = R"({"bank":"sber","transactions":)" + std::string(sber_rows) +
                               R"(,"total":2,"new_count":2,"duplicate_count":0,"unknown_counterparties":["ИП Иванов"],)"
                               R"("classified_count":2,"raw_ref_sha":)";
  // Only the part before the raw reference is compared here;
  // KeepsTheFileUnderItsRawKeyAlsoWhenItFailsToParse checks the reference itself.
  EXPECT_EQ(preview.substr(0, expected.size()), expected);
  EXPECT_EQ(journal_count(), 0);

  const std::string tochka = parse(statement_fixture("tochka.csv"), "tochka");
  EXPECT_NE(tochka.find(R"("direction":"expense","amount":500.0,"description":"Аренда")"), std::string::npos) << tochka;
  EXPECT_NE(tochka.find("00c2468212a2340f6ddfe4292dedfd1a7fca62e21d250af3f9c7de19ae0967b3"), std::string::npos);
}

TEST_F(StatementImport, ImportsOnceAndMarksTheRowsDuplicateAfterwards) {
  add_counterparty_and_rules();
  const std::string file = statement_fixture("sber.csv");
  const std::string sha = raw_key("sber", file);
  parse(file, "sber");
  EXPECT_EQ(import(sber_rows, "2", "\"" + sha + "\""), R"({"inserted":2,"skipped":0,"total":2})");
  // The suggested ids from the preview become the stored category and counterparty. The reference
  // is compared inside the query, so the trailing 1 in each expected row means that it equals the
  // key of the kept file.
  EXPECT_EQ(rows("SELECT date, direction, amount, source, payment_status, account_id, category_id, counterparty_id, "
                 "doc_number, import_hash, raw_ref_sha = '" + sha + "' FROM dds_transactions ORDER BY id"),
            (std::vector<std::string>{
                "2024-03-15|income|1500|import_csv|paid|2|6|1|123|"
                "65c43f938981a3e07b962d2ec1f5ebbe5d39f14652c71f46524607f4f96010e5|1",
                "2024-03-16|expense|2000.5|import_csv|paid|2|14|NULL|124|"
                "63f8837c6c9f6a706019c684d7fff679d84d86d87afd28e307f696081e0e98b2|1"}));
  // The second file holds the same statement in another encoding. Its rows must also come out as
  // duplicates, so row hashes have to be taken from the decoded text and not from the file's
  // bytes.
  for (const std::string name : {"sber.csv", "sber_cp1251.csv"}) {
    const std::string again = parse(statement_fixture(name), "sber");
    EXPECT_NE(again.find(R"("total":2,"new_count":0,"duplicate_count":2)"), std::string::npos) << again;
    EXPECT_EQ(again.find(R"("is_duplicate":false)"), std::string::npos) << again;
  }
  // sber_rows still says is_duplicate false, yet both rows are skipped: the import looks in the
  // journal itself and does not go by the flag it is sent.
  EXPECT_EQ(import(sber_rows), R"({"inserted":0,"skipped":2,"total":2})");
  EXPECT_EQ(import("[]"), R"({"inserted":0,"skipped":0,"total":0})");
}

TEST_F(StatementImport, TwoEqualRowsInOneFileAreBothKeptOnceAndANullRawReferenceStoresNull) {
  const std::string twice = "Дата;Дебет;Кредит;Назначение\n15.03.2024;;10;x\n15.03.2024;;10;x\n";
  const std::string preview = parse(twice, "sber");
  // Equal rows within one file are not duplicates of each other, since a statement can list the
  // same payment twice. Duplicates are judged against the journal.
  EXPECT_NE(preview.find(R"("total":2,"new_count":2)"), std::string::npos) << preview;
  EXPECT_EQ(import(transactions_of(preview), "1", "null"), R"({"inserted":2,"skipped":0,"total":2})");
  EXPECT_EQ(rows("SELECT raw_ref_sha IS NULL, amount FROM dds_transactions"), (std::vector<std::string>{"1|10", "1|10"}));

  const std::string again = parse(twice, "sber");
  EXPECT_NE(again.find(R"("total":2,"new_count":0,"duplicate_count":2)"), std::string::npos) << again;
  // The rows were stored for account 1 and are now sent for account 2, and they are still skipped,
  // so the account plays no part in recognising a duplicate.
  EXPECT_EQ(import(transactions_of(again)), R"({"inserted":0,"skipped":2,"total":2})");
  // Equal rows are matched by occurrence. With two copies stored, the first two of three are
  // duplicates and the third is new.
  const std::string thrice = twice + "15.03.2024;;10;x\n";
  EXPECT_NE(parse(thrice, "sber").find(R"("total":3,"new_count":1,"duplicate_count":2)"), std::string::npos);
}

TEST_F(StatementImport, TheSecondOfTwoEqualRowsMatchesOnlyASecondStoredOne) {
  const std::string once = "Дата;Дебет;Кредит;Назначение\n15.03.2024;;10;x\n";
  import(transactions_of(parse(once, "sber")));
  const std::string twice = parse(once + "15.03.2024;;10;x\n", "sber");
  EXPECT_NE(twice.find(R"("total":2,"new_count":1,"duplicate_count":1)"), std::string::npos) << twice;
  // The order counts as well as the numbers: with one copy stored, the first row is the duplicate
  // and the second the new one. The check before it guarantees that both flags occur, so neither
  // search comes back empty.
  EXPECT_LT(twice.find(R"("is_duplicate":true)"), twice.find(R"("is_duplicate":false)")) << twice;
}

TEST_F(StatementImport, AFailedImportLeavesTheJournalAsItWas) {
  const std::string good = R"({"date":"2024-01-01","direction":"income","amount":1,"description":"a",)"
                           R"("counterparty_name":"","import_hash":"h1"})";
  // The category id 9999 does not exist, so this row breaks a foreign key when it is stored.
  const std::string bad_category = R"({"date":"2024-01-02","direction":"income","amount":1,"description":"b",)"
                                   R"("counterparty_name":"","import_hash":"h2","suggested_category_id":9999})";
  // Leaves rawRefSha out altogether, which the command accepts: the refusals below come from other
  // causes.
  const auto import_refused = [&](const std::string& transactions, std::string_view account) {
    return refused("dds_import_statement", R"({"transactions":)" + transactions + R"(,"accountId":)" +
                                               std::string(account) + "}");
  };
  EXPECT_EQ(import_refused("[" + good + "]", "9999"), "Ошибка импорта: FOREIGN KEY constraint failed");
  // The valid row comes first, so an import without a transaction around the whole batch would
  // leave it stored when the second row fails.
  EXPECT_EQ(import_refused("[" + good + "," + bad_category + "]", "1"), "Ошибка импорта: FOREIGN KEY constraint failed");
  // Here the arguments cannot be read at all, so the message comes from the argument reader and
  // has no import prefix.
  EXPECT_EQ(import_refused("[" + good + R"(,{"date":"2024-01-02","direction":"income","amount":1,)"
                           R"("description":"b","counterparty_name":""}])", "1"),
            "invalid args `transactions` for command `dds_import_statement`: missing field `import_hash`");
  EXPECT_EQ(journal_count(), 0);
}

TEST_F(StatementImport, AFailedRawKeepWarnsAndStillPreviews) {
  std::filesystem::remove_all(path().parent_path() / "raw_cache");
  // An ordinary file now occupies the folder's name, so nothing can be stored beneath it. The
  // temporary stream closes at the end of this statement, before the preview runs.
  std::ofstream(path().parent_path() / "raw_cache") << "not a folder";
  // Must exist before the preview, or the warning would not be captured.
  const console::Capture capture;
  const std::string preview = parse(statement_fixture("sber.csv"), "sber");
  EXPECT_NE(preview.find(R"("total":2,)"), std::string::npos) << preview;
  EXPECT_TRUE(preview.ends_with(R"("raw_ref_sha":null})")) << preview;
  const auto lines = capture.lines(console::Stream::err);
  // An assertion, because the checks below index the first line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("⚠️  raw_store::put fail for bank_statement_sber: ")) << lines[0];
  // The reason after the prefix may vary, so the test requires only that there is one.
  EXPECT_GT(lines[0].size(), std::string_view("⚠️  raw_store::put fail for bank_statement_sber: ").size());
}

TEST_F(StatementImport, BadFilesAnswerTheirErrorAndKeepOnlyTheRawCopy) {
  const std::string sber = statement_fixture("sber.csv");
  std::string utf16 = "\xFF\xFE";
  // Puts a zero byte after each byte of the header, so the two-byte letter Д becomes four bytes
  // and the date column is not recognised.
  for (const char byte : std::string("Дата операции;Сумма по дебету;Сумма по кредиту\n")) {
    utf16 += byte;
    utf16 += '\0';
  }
  // A 5 MiB line without a separator must get the same one-column answer as a short file.
  const std::string long_line(5 * 1024 * 1024, 'x');
  struct Case {
    std::string bytes;
    std::string bank;
    std::string error;
  };
  const Case cases[] = {
      {utf16, "sber", "Не найдена колонка с датой"},
      {sber.substr(0, sber.find("Дата") + 1), "sber", "Не найдена колонка с датой"},
      {statement_fixture("onec_exchange.txt"), "sber", "Не найдена колонка с датой"},
      {statement_fixture("onec_exchange.txt"), "tochka",
       "Неверный формат файла: заголовок содержит 1 колонку, ожидалось минимум 7"},
      {long_line, "tochka", "Неверный формат файла: заголовок содержит 1 колонку, ожидалось минимум 7"},
      {sber, "tochka", "Строка 2: неизвестное направление '7701234567'"},
      {statement_fixture("tochka.csv"), "sber", "Не найдена колонка \"Сумма по дебету\""},
      {statement_fixture("alfa_retail.csv"), "tinkoff", "Не найдена колонка с суммой"},
  };
  for (const auto& c : cases) EXPECT_EQ(refused_parse(c.bytes, c.bank), c.error) << c.bank << " " << c.error;
  EXPECT_EQ(refused("dds_parse_statement", R"({"fileBytes":[],"bank":"sber"})"), "Пустой файл");
  EXPECT_EQ(journal_count(), 0);
}

TEST_F(StatementImport, KeepsTheFileUnderItsRawKeyAlsoWhenItFailsToParse) {
  const std::string file = statement_fixture("sber.csv");
  EXPECT_TRUE(parse(file, "sber").ends_with(R"("raw_ref_sha":")" + raw_key("sber", file) + R"("})"));
  EXPECT_EQ(refused_parse(file, "tochka"), "Строка 2: неизвестное направление '7701234567'");
  // The same bytes give two raw rows because the bank is part of the key. The second row also
  // shows that the file is kept before it is parsed, since that call was refused.
  EXPECT_EQ(integer("SELECT count(*) FROM raw_index"), 2);
  EXPECT_EQ(integer("SELECT count(*) FROM dds_transactions"), 0);
}

}  // namespace
}  // namespace quillon::ledger
