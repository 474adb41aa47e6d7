// The four bank parsers on their fixtures (each UTF-8 file and its Windows-1251 twin read alike),
// their header detection, and their error texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ledger/bank_parsers/alfa.h"
#include "app/ledger/bank_parsers/sber.h"
#include "app/ledger/bank_parsers/statement_text.h"
#include "app/ledger/bank_parsers/tinkoff.h"
#include "app/ledger/bank_parsers/tochka.h"
#include "tests/app/ledger/statement_fixtures.h"

namespace quillon::ledger {
namespace {

using test::statement_fixture;
using Rows = std::vector<BankStatementRow>;

// One const object of each parser serves all the tests below. The case tables hold references to
// the BankParser base, so these objects must outlive the tables, which namespace scope ensures.
const TochkaParser tochka;
const SberParser sber;
const AlfaParser alfa;
const TinkoffParser tinkoff;

// Decoding comes first because the parsers work on UTF-8 text: a Windows-1251 fixture has already
// become the same text as its twin when parse_statement sees it.
StatementRows parse_fixture(const BankParser& parser, const std::string& name) {
  return parser.parse_statement(decode_statement_text(statement_fixture(name)));
}

// A row lists date, direction, amount, description, counterparty, INN and document number. Dates
// are rewritten as year-month-day. The sign of an expense depends on the bank: Tochka's row keeps
// -500 next to the word expense, while the expense rows of the other three parsers carry a
// positive amount, such as 2000.5 for Sber.
TEST(BankParsers, ReadTheirFixturesInUtf8AndInWindows1251Alike) {
  struct Case {
    const BankParser& parser;
    std::string utf8;
    std::string cp1251;
    Rows rows;
  };
  const Case cases[] = {
      {sber, "sber.csv", "sber_cp1251.csv",
       {{"2024-03-15", "income", 1500, "Оплата по счету 15", "ООО Поставщик", "7701234567", "123"},
        {"2024-03-16", "expense", 2000.5, "Аренда", "ИП Иванов", std::nullopt, "124"}}},
      {alfa, "alfa_retail_utf8.csv", "alfa_retail.csv",
       {{"2026-10-21", "expense", 1240.5, "Оплата MAGNIT", "", std::nullopt, "40817810000000001234"},
        {"2026-10-20", "income", 5000, "Перевод от Иванов И.И.", "", std::nullopt, "40817810000000001234"}}},
      {alfa, "alfa_single.csv", "alfa_single_cp1251.csv",
       {{"2024-02-01", "expense", 250.5, "Комиссия банка", "", std::nullopt, std::nullopt},
        {"2024-02-02", "income", 250.5, "Возврат", "", std::nullopt, std::nullopt}}},
      {tinkoff, "tinkoff.csv", "tinkoff_cp1251.csv",
       {{"2026-11-01", "income", 300, "Возврат", "ООО Ромашка", "7701234567", "55"},
        {"2026-11-02", "income", 200, "Пополнение счёта", "", std::nullopt, std::nullopt},
        {"2026-11-03", "expense", 1500, "Оплата", "", std::nullopt, std::nullopt}}},
      {tinkoff, "tinkoff_personal_utf8.csv", "tinkoff_personal.csv",
       {{"2026-08-11", "expense", 5000, "Досрочное погашение кредита", "", std::nullopt, std::nullopt}}},
      {tochka, "tochka.csv", "tochka_cp1251.csv",
       {{"2024-03-15", "income", 1000, "Оплата по договору 7", "ООО Ромашка", "7701234567", std::nullopt},
        {"2024-03-16", "expense", -500, "Аренда", "ИП Петров", "500100732259", std::nullopt},
        {"2024-03-17", "expense", 300, "Связь", "ПАО Связь", std::nullopt, std::nullopt}}},
  };
  for (const auto& c : cases) {
    const auto from_utf8 = parse_fixture(c.parser, c.utf8);
    // The assertion leaves the test on a failed parse, so the dereference below never touches an
    // expected that holds an error.
    ASSERT_TRUE(from_utf8) << c.utf8 << ": " << from_utf8.error();
    EXPECT_EQ(*from_utf8, c.rows) << c.utf8;
    // The twin is compared with the result of the UTF-8 file, so a difference here points at the
    // decoding and not at the expected rows.
    EXPECT_EQ(parse_fixture(c.parser, c.cp1251), from_utf8) << c.cp1251;
  }
}

// A bad line is not skipped, even when it is a total or a repeated header, because a silent skip
// could hide a lost operation. The checks run in a fixed order: the line with a bad date,
// direction and amount at once reports the date. The direction word is matched without regard to
// case or outer spaces, so " зачисление " passes and the amount is blamed. The error quotes the
// cell with its spaces, as in ' x '.
TEST(BankParsers, OneBadLineFailsTheWholeStatementQuotingItsCell) {
  struct Case {
    const BankParser& parser;
    std::string fixture;
    std::string extra_line;
    std::string error;
  };
  const Case cases[] = {
      {sber, "sber.csv", "Итого;2 000,50;1 500,00;;;;", "Строка 5: неверная дата 'Итого'"},
      {tochka, "tochka.csv", "18.03.2024;;;;;Перевод;100", "Строка 5: неизвестное направление 'Перевод'"},
      {tochka, "tochka.csv", "18.03.2024;;;;; зачисление ;abc", "Строка 5: не удалось разобрать сумму 'abc'"},
      {tochka, "tochka.csv", " x ;;;;;Перевод;abc", "Строка 5: неверная дата ' x '"},
      {tinkoff, "tinkoff.csv", "Дата операции;Сумма операции;;;;;", "Строка 5: неверная дата 'Дата операции'"},
  };
  for (const auto& c : cases) {
    const std::string text = decode_statement_text(statement_fixture(c.fixture)) + c.extra_line + "\n";
    EXPECT_EQ(c.parser.parse_statement(text).error(), c.error) << c.extra_line;
  }
}

// The limit counts characters, not bytes. The long cell has 8000 characters and is cut to 40 with
// an ellipsis after them. The Sber cell has 39 letters x and one ё, which makes 40 characters in
// 41 bytes, so it is quoted whole and without the ellipsis.
TEST(BankParsers, QuoteABadCellCutToItsFirstFortyCharacters) {
  const std::string cell = std::string(7998, 'x') + "ёж";
  const std::string quoted = "'" + std::string(40, 'x') + "…'";
  struct Case {
    const BankParser& parser;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {alfa, "Дата;Приход;Расход\n" + cell + ";1;\n", "Строка 2: неверная дата " + quoted},
      {tinkoff, "Дата операции;Сумма операции\n" + cell + ";100\n", "Строка 2: неверная дата " + quoted},
      {tochka, "h0;h1;h2;h3;h4;h5;h6\n01.01.2024;;;;;" + cell + ";1\n", "Строка 2: неизвестное направление " + quoted},
      {tochka, "h0;h1;h2;h3;h4;h5;h6\n01.01.2024;;;;;Зачисление;" + cell + "\n",
       "Строка 2: не удалось разобрать сумму " + quoted},
      {sber, "Дата;Дебет;Кредит\n" + std::string(39, 'x') + "ё;1;\n", "Строка 2: неверная дата '" + std::string(39, 'x') + "ё'"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.parser.parse_statement(c.text).error(), c.error) << c.error;
}

TEST(BankParsers, RefuseHeadersTheyCannotRead) {
  struct Case {
    const BankParser& parser;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {tochka, "Дата;Сумма;Назначение\n", "Неверный формат файла: заголовок содержит 3 колонки, ожидалось минимум 7"},
      {tochka, "h0;h1;h2;h3;h4;h5;h6\n01.01.2024;;;;;Зачисление;abc\n", "Строка 2: не удалось разобрать сумму 'abc'"},
      {sber, "Дата;Сумма по кредиту\n", "Не найдена колонка \"Сумма по дебету\""},
      {sber, "Дата;Сумма по дебету\n", "Не найдена колонка \"Сумма по кредиту\""},
      {alfa, "Дата операции;Описание\n", "Не найдены колонки с суммами"},
      {tinkoff, "Дата операции;Описание\n", "Не найдена колонка с суммой"},
      {sber, "Выписка по счёту;Дебет;Кредит\n", "Не найдена колонка с датой"},
      {alfa, "Выписка;Приход;Расход\n", "Не найдена колонка с датой"},
      {tinkoff, "Выписка;Сумма\n", "Не найдена колонка с датой"},
      {sber, "Дата;Дебет;Кредит\n\n \t\n 31.02.2024x;1;\n", "Строка 4: неверная дата ' 31.02.2024x'"},
      {tinkoff, "\xEF\xBB\xBF", "Пустой файл"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.parser.parse_statement(c.text).error(), c.error) << c.text;
}

// A line with too few cells is dropped before its date is read: "1;2" and "Итого;1" would
// otherwise fail the statement with a date error. An unreadable amount also differs by bank, since
// T-Bank skips the line x while Tochka refuses a statement for abc. Empty braces inside a row
// stand for an absent INN or document number.
TEST(BankParsers, ReadLinesByEachBanksRule) {
  struct Case {
    const BankParser& parser;
    std::string text;
    Rows rows;
  };
  const Case cases[] = {
      // header only, and lines with too few cells, give no row
      {tochka, "h0;h1;h2;h3;h4;h5;h6\n1;2\n", {}},
      {sber, "Дата;Дебет;Кредит\nИтого;1\n", {}},
      {alfa, "Дата;Приход;Расход\n", {}},
      {tinkoff, "Дата;Сумма\n", {}},
      // Sber: credit wins over debit
      {sber, "Дата;Дебет;Кредит\n01.01.2024;100;100\n", {{"2024-01-01", "income", 100, "", "", {}, {}}}},
      // Alfa-Bank: pair mode even with a single column; one of the pair alone gives no row
      {alfa, "Дата;Сумма прихода;Сумма расхода;Сумма операции\n01.01.2024;;7;-9\n",
       {{"2024-01-01", "expense", 7, "", "", {}, {}}}},
      {alfa, "Дата;Приход\n01.01.2024;7\n", {}},
      // Alfa-Bank: the INN title left of the name catches the counterparty too
      {alfa, "Дата;Сумма;ИНН контрагента;Контрагент\n01.01.2024;5;7701;ООО\n",
       {{"2024-01-01", "income", 5, "", "7701", "7701", {}}}},
      // T-Bank: 0 and an unreadable amount skip the line; an expense word turns a positive amount
      {tinkoff, "Дата;Сумма;Тип операции\n01.01.2024;0;Приход\n01.01.2024;x;\n01.01.2024;40;Списание\n",
       {{"2024-01-01", "expense", 40, "", "", {}, {}}}},
      // Tochka: 0 stays, both words in one cell count as income, a 20-cell expense has no INN
      {tochka, "h0;h1;h2;h3;h4;h5;h6\n01.01.2024;;;;;Зачисление;0\n01.01.2024;;;;;credit/debit;1\n",
       {{"2024-01-01", "income", 0, "", "", {}, {}}, {"2024-01-01", "income", 1, "", "", {}, {}}}},
  };
  for (const auto& c : cases) {
    const auto rows = c.parser.parse_statement(c.text);
    // This tests for success and not for rows: a statement that parses to an empty list passes
    // here and is compared below.
    ASSERT_TRUE(rows) << c.text << ": " << rows.error();
    EXPECT_EQ(*rows, c.rows) << c.text;
  }
}

// Detection is not exclusive: the Sber fixture satisfies both the Tochka and the Sber parser, and
// the retail Alfa-Bank fixture satisfies none, although the Alfa-Bank parser reads it. One
// positive answer therefore does not settle the bank, and four negative ones do not mean that the
// file is unreadable.
TEST(BankParsers, DetectTheirBankFromTheHeaderLine) {
  const std::string sber_text = decode_statement_text(statement_fixture("sber.csv"));
  const std::string tinkoff_text = decode_statement_text(statement_fixture("tinkoff.csv"));
  // This fixture is the Windows-1251 one, so it must be decoded before its titles can be compared
  // with UTF-8 words.
  const std::string alfa_text = decode_statement_text(statement_fixture("alfa_retail.csv"));
  struct Case {
    std::string text;
    // The flags are filled by position, so their order here must match the order of the values in
    // the table.
    bool tochka, sber, alfa, tinkoff;
  };
  const Case cases[] = {
      {sber_text, true, true, false, false},
      {tinkoff_text, false, false, false, true},
      {alfa_text, false, false, false, false},
      {"", false, false, false, false},
      {"Выписка Альфа-Банк", false, false, true, false},
      {"Сумма прихода;Сумма списания", false, false, true, false},
      {"Т-Банк", false, false, false, true},
      {"Дата опер;Зачислено", true, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tochka.detect_statement(c.text), c.tochka) << c.text;
    EXPECT_EQ(sber.detect_statement(c.text), c.sber) << c.text;
    EXPECT_EQ(alfa.detect_statement(c.text), c.alfa) << c.text;
    EXPECT_EQ(tinkoff.detect_statement(c.text), c.tinkoff) << c.text;
  }
}

// Lower-casing covers Cyrillic as well as Latin letters, so "СБЕР" and "ALFA" are both found.
// Nothing else is normalised: a space on either side makes the name unknown, and so does the
// hyphen in "T-Bank", although "TBANK" and the Cyrillic "т-банк" are accepted.
TEST(BankParsers, AreFoundByTheirLowerCasedNamesExactly) {
  struct Case {
    std::string name;
    std::string bank_id;  // empty: unsupported
  };
  const Case cases[] = {{"СБЕР", "sber"},       {"Tochka", "tochka"}, {"точка", "tochka"},  {"альфа", "alfa"},
                        {"ALFA", "alfa"},       {"т-банк", "tinkoff"}, {"TBANK", "tinkoff"}, {"Тинькофф", "tinkoff"},
                        {"T-Bank", ""},         {" sber", ""},         {"sber ", ""},        {"", ""}};
  for (const auto& c : cases) {
    const BankParser* parser = find_bank_parser(c.name);
    // An unknown name gives a null pointer, which must be tested before bank_id is called. It is
    // turned into the empty string that marks unsupported names in the table.
    EXPECT_EQ(parser ? std::string(parser->bank_id()) : std::string(), c.bank_id) << c.name;
  }
}

}  // namespace
}  // namespace quillon::ledger
