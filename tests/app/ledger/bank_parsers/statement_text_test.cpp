// The statement text layer: decoding, lines and cells, amounts, dates, white space and the two
// import-hash recipes.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/ledger/bank_parsers/statement_cells.h"
#include "app/ledger/bank_parsers/statement_text.h"
#include "app/ledger/import/import_hash.h"
#include "core/hash/sha256.h"
#include "core/text/white_space.h"

namespace quillon::ledger {
namespace {

using Texts = std::vector<std::string>;

// The choice of encoding is made for the whole text: one invalid UTF-8 sequence makes all of it
// read as Windows-1251. The byte 0x98, which Windows-1251 leaves unassigned, still yields a
// character and does not fail the decoding.
TEST(StatementText, DecodesUtf8WithOrWithoutMarkElseWindows1251) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // The mark and the text after it are separate literals because a hex escape takes in all hex
  // digits that follow: joined, the last byte of the mark would swallow the letters abc.
  const Case cases[] = {
      {"\xEF\xBB\xBF" "abc", "abc"},
      {"\xC0\xFF\xA8\xB8\xB9\xA0\x98", "АяЁё№ ?"},
      {"Дата;Сумма", "Дата;Сумма"},
      {"\xEF\xBB\xBF" "Дата", "Дата"},
      {"\x80\x88\x96\xAB\xBB", "Ђ€–«»"},
      {"\xD0", "Р"},  // a UTF-8 letter cut after its first byte reads as Windows-1251
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_statement_text(c.bytes), c.text) << c.bytes;
}

// A quote switches quoting on or off anywhere in a cell and is itself dropped, so a"b;c"d is the
// single cell ab;cd. A doubled quote inside quotes gives one quote, and an unclosed quote runs to
// the end of the line. Spaces are kept, and an empty line still has one empty cell.
TEST(StatementText, SplitsCellsAtSeparatorsOutsideQuotes) {
  struct Case {
    std::string line;
    Texts cells;
  };
  const Case cases[] = {
      {R"(a;"b;c";d)", {"a", "b;c", "d"}},
      {R"(a"b;c"d)", {"ab;cd"}},
      {"x;", {"x", ""}},
      {R"("a""b")", {"a\"b"}},
      {"", {""}},
      {R"("open;to the end)", {"open;to the end"}},
      {" a ; b ", {" a ", " b "}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_csv_line(c.line, ';'), c.cells) << c.line;
}

TEST(StatementText, CutsLinesAndNumbersThemWithBlankLinesCounted) {
  for (const std::string& text : {std::string("h1;h2\n\n  \nx;1\ny;2"), std::string("h1;h2\r\n\r\n \xC2\xA0\r\nx;1\r\ny;2\r\n")}) {
    const auto lines = read_statement_lines(text);
    ASSERT_TRUE(lines) << text;
    EXPECT_EQ(lines->header, (Texts{"h1", "h2"}));
    // The size is asserted first because the checks below index both operations.
    ASSERT_EQ(lines->operations.size(), 2u);
    EXPECT_EQ(lines->operations[0].number, 4u);
    EXPECT_EQ(lines->operations[0].text, "x;1");
    EXPECT_EQ(lines->operations[1].number, 5u);
    EXPECT_EQ(lines->operations[1].text, "y;2");
  }
  for (const std::string text : {"", "\xEF\xBB\xBF"}) {
    EXPECT_EQ(read_statement_lines(text).error(), "Пустой файл");
  }
  // A carriage return is removed only as part of a line ending. Alone in the middle it stays in
  // the cell text and does not start a new line.
  const auto lone_cr = read_statement_lines("h\nx\ry\n");
  ASSERT_TRUE(lone_cr);
  EXPECT_EQ(lone_cr->operations.at(0).text, "x\ry");
  // A lone line break is not an empty file: it has a header line with one empty cell.
  EXPECT_EQ(read_statement_lines("\n")->header, Texts{""});
}

// The position in the header decides, not the order of the aliases. Cell 2 holds the first alias,
// yet cell 1 is returned for both lists because it is further left and matches too. Case and outer
// white space in the header do not matter.
TEST(StatementCells, FindsTheLeftmostCellHoldingAnyAlias) {
  const std::vector<std::string_view> aliases{"дата операции", "дата документа", "дата"};
  const std::vector<std::string_view> reversed{"дата", "дата документа", "дата операции"};
  const Texts header{"Сумма", "Дата документа", " ДАТА ОПЕРАЦИИ "};
  EXPECT_EQ(find_column(header, aliases), 1u);
  EXPECT_EQ(find_column(header, reversed), 1u);
  EXPECT_EQ(find_column(Texts{"x", "\xC2\xA0Дата операции\t"}, std::vector<std::string_view>{"дата операции"}), 1u);
  EXPECT_EQ(find_column(Texts{"Сумма"}, aliases), std::nullopt);
}

// White space is removed anywhere in the cell and a comma serves as the decimal point, so "1
// 234,56" becomes 1234.56. What remains must be a number to its last character. A point used for
// thousands is therefore refused, as in "1.234,56", and so are a currency name, inf, nan and hex
// forms.
TEST(StatementCells, ReadsAmountsWithWhiteSpaceThousandsAndACommaOrPoint) {
  struct Case {
    std::string cell;
    std::optional<double> amount;
  };
  const Case cases[] = {
      {"1 234,56", 1234.56},
      {"1\xC2\xA0" "234,56", 1234.56},
      {"1\xE2\x80\xAF" "234,56", 1234.56},
      {"1\t234,56", 1234.56},
      {"-1234.56", -1234.56},
      {"+500", 500.0},
      {",5", 0.5},
      {"1e3", 1000.0},
      {"0,00", 0.0},
      {"5.", 5.0},
      {"1234,56 RUB", std::nullopt},
      {"1.234,56", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"1e999", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
      {"1e", std::nullopt},
      {"+-1", std::nullopt},
      {"1\xE2\x80\x8B" "0", std::nullopt},  // U+200B is not white space
  };
  for (const auto& c : cases) EXPECT_EQ(parse_amount(c.cell), c.amount) << c.cell;
  // Underflow is treated unlike overflow: a value too small for a double reads as 0, while 1e999
  // gives no amount.
  EXPECT_EQ(parse_amount("1e-999"), 0.0);
}

// Day and month are checked only against 1 to 31 and 1 to 12, not against the length of the month,
// so 31.02.2024 passes. The year is taken literally and padded to four places with the sign
// included: 24 gives 0024 and -5 gives -005.
TEST(StatementCells, ReadsDayMonthYearDates) {
  struct Case {
    std::string cell;
    std::optional<std::string> date;
  };
  const Case cases[] = {
      {"15.03.2024", "2024-03-15"},
      {" 5.3.2024 ", "2024-03-05"},
      {"31.02.2024", "2024-02-31"},
      {"29.02.2023", "2023-02-29"},
      {"+1.+2.+2024", "2024-02-01"},
      {"15.03.24", "0024-03-15"},
      {"1.1.-5", "-005-01-01"},
      {"32.01.2024", std::nullopt},
      {"15.13.2024", std::nullopt},
      {"0.01.2024", std::nullopt},
      {"-1.01.2024", std::nullopt},
      {"2024-03-15", std::nullopt},
      {"15/03/2024", std::nullopt},
      {"15.03.2024 10:30", std::nullopt},
      {"15.03.2024.", std::nullopt},
      {"15.03.", std::nullopt},
      {"", std::nullopt},
      {"1.1.99999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_statement_date(c.cell), c.date) << c.cell;
}

// Only a year of exactly two digits is moved to this century: 26 becomes 2026, but +24 stays 0024.
// A time is dropped only after it proves valid, so 25:00, 14:5 and plain words after the date are
// refused.
TEST(StatementCells, OperationDatesTakeTwoDigitYearsAsThisCenturyAndDropATimeOfDay) {
  struct Case {
    std::string cell;
    std::optional<std::string> date;
  };
  const Case cases[] = {
      {"21.10.26", "2026-10-21"},
      {"21.10.2026 14:05", "2026-10-21"},
      {" 11.08.2026 12:18:35 ", "2026-08-11"},
      {"15.03.2024", "2024-03-15"},
      {"1.1.-5", "-005-01-01"},
      {"1.1.+24", "0024-01-01"},
      {"21.10.2026 25:00", std::nullopt},
      {"21.10.2026 14:5", std::nullopt},
      {"21.10.2026 14:05:00:00", std::nullopt},
      {"21.10.2026 утро", std::nullopt},
      {"Итого", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read_operation_date(c.cell), c.date) << c.cell;
}

TEST(WhiteSpace, TrimsAndRemovesTheWhiteSpaceCharactersOnly) {
  EXPECT_EQ(text::trim_white_space("\t\xC2\xA0 a b\xE3\x80\x80\r\n"), "a b");
  EXPECT_EQ(text::trim_white_space("\xEF\xBB\xBF" "a\xE2\x80\x8B"), "\xEF\xBB\xBF" "a\xE2\x80\x8B");
  EXPECT_EQ(text::trim_white_space("\xC2\x85\xE1\x9A\x80"), "");
  // The byte 0x80 also ends U+1680 and U+3000 in UTF-8, so trimming has to match whole characters:
  // a stray 0x80 is kept.
  EXPECT_EQ(text::trim_white_space("a\x80"), "a\x80");
  EXPECT_EQ(text::remove_white_space("1\xE2\x80\x8A" "2\xE2\x81\x9F" "3\xE2\x80\xA8" "4\x0B" "5"), "12345");
  for (const char32_t code_point : {U'\u0009', U'\u000D', U'\u0085', U'\u2000', U'\u200A', U'\u2029', U'\u3000'}) {
    // The cast is needed for the message, because C++20 deletes stream output of char32_t to a
    // narrow stream.
    EXPECT_TRUE(text::is_white_space(code_point)) << static_cast<unsigned>(code_point);
  }
  // U+0008, U+000E and U+200B lie just outside the ranges whose ends are tested above.
  for (const char32_t code_point : {U'\u0008', U'\u000E', U'\u200B', U'\uFEFF', U'\u180E', U'a'}) {
    EXPECT_FALSE(text::is_white_space(code_point)) << static_cast<unsigned>(code_point);
  }
}

// Halves that a double holds exactly go to the even digit: 0.125 gives 0.12 and 0.375 gives 0.38.
// Large values get no exponent. This text goes into the import hash, so another rounding would
// change the hash of the same operation.
TEST(ImportHash, WritesAmountsWithTwoDecimalsTiesToEven) {
  struct Case {
    double amount;
    std::string text;
  };
  const Case cases[] = {{1234.5, "1234.50"}, {0.125, "0.12"}, {0.375, "0.38"}, {-0.0, "-0.00"},
                        {10.125, "10.12"},   {-500.0, "-500.00"}, {1e21, "1000000000000000000000.00"}};
  for (const auto& c : cases) EXPECT_EQ(two_decimal_amount(c.amount), c.text) << c.amount;
}

TEST(ImportHash, HashesABankRowFromItsSixFieldsAndNotTheInn) {
  BankStatementRow row{"2024-03-15", "income", 1234.5, "Оплата по счету 15", "ООО Поставщик", std::nullopt,
                       std::nullopt};
  const std::string hash = bank_row_import_hash(row);
  // The literal fixes the recipe itself. Comparing two computed hashes would not notice a change
  // in field order or separator.
  EXPECT_EQ(hash, "2132a3c08f5211e1161abcc61b113dd2c965140c873e71db56c724ac491cf8ba");
  row.counterparty_inn = "7701234567";
  row.amount = 1234.50;
  EXPECT_EQ(bank_row_import_hash(row), hash);
  row.doc_number = "";
  EXPECT_EQ(bank_row_import_hash(row), hash);
  row.doc_number = "1";
  EXPECT_NE(bank_row_import_hash(row), hash);
  // The document number is cleared again so that the description is the only hashed field that
  // differs below.
  row.doc_number.reset();
  row.description = "Оплата по счету 16";
  EXPECT_NE(bank_row_import_hash(row), hash);
}

// The first of several equal rows keeps the plain hash, and later ones append a line break and
// their count. The INN is not hashed, so same_with_inn is the third occurrence of paid and gets 3,
// while the second other gets 2. Results keep the order of the rows.
TEST(ImportHash, CountsInTheHashTheOccurrenceOfRowsAlikeInOneStatementFromTheSecondOn) {
  const BankStatementRow paid{"2024-03-15", "income", 1234.5, "Оплата по счету 15", "ООО Поставщик", std::nullopt,
                              std::nullopt};
  BankStatementRow same_with_inn = paid;
  same_with_inn.counterparty_inn = "7701234567";
  BankStatementRow other = paid;
  other.amount = 10;
  // The text ends in a bar because the absent document number still has its place.
  const std::string text = "2024-03-15|income|1234.50|Оплата по счету 15|ООО Поставщик|";
  const std::vector<BankStatementRow> rows{paid, other, paid, same_with_inn, other};
  EXPECT_EQ(statement_import_hashes(rows),
            (std::vector<std::string>{bank_row_import_hash(paid), bank_row_import_hash(other),
                                      hash::sha256_hex(text + "\n2"), hash::sha256_hex(text + "\n3"),
                                      hash::sha256_hex("2024-03-15|income|10.00|Оплата по счету 15|ООО Поставщик|\n2")}));
  EXPECT_EQ(bank_row_import_hash(paid), hash::sha256_hex(text));
  EXPECT_TRUE(statement_import_hashes({}).empty());
}

// Changing to_account_id alone must change the hash, so rows that differ only in that account are
// not taken for the same operation.
TEST(ImportHash, HashesASpreadsheetRowWithItsAccounts) {
  DdsImportRow row{"2024-03-01", "expense", 1500, "Аренда", 3, std::nullopt, 14, 2, "2024-04-01", "planned",
                   std::nullopt};
  EXPECT_EQ(dds_import_hash(row), "e5a1ea438b123194d448f83ded7cea40149d30867927c993de999d91de1ce413");
  row.to_account_id = 4;
  EXPECT_NE(dds_import_hash(row), "e5a1ea438b123194d448f83ded7cea40149d30867927c993de999d91de1ce413");
}

}  // namespace
}  // namespace quillon::ledger
