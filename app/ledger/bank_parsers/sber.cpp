/*
 * Recognises and reads Sberbank statements, in which debit and credit stand in separate columns.
 * The columns are found by title, then the shared row reader walks the operation lines and asks a
 * function for each line's movement. The date and both amount columns are required, and the first
 * one missing ends the parse with its own message; the other columns may be absent.
 */
#include "app/ledger/bank_parsers/sber.h"

#include <algorithm>
#include <array>

#include "app/ledger/bank_parsers/statement_cells.h"
#include "app/ledger/bank_parsers/statement_rows.h"

namespace quillon::ledger {
namespace {

constexpr std::array<std::string_view, 3> date_aliases{"дата операции", "дата документа", "дата"};
constexpr std::array<std::string_view, 2> debit_aliases{"сумма по дебету", "дебет"};
constexpr std::array<std::string_view, 2> credit_aliases{"сумма по кредиту", "кредит"};
constexpr std::array<std::string_view, 2> purpose_aliases{"назначение платежа", "назначение"};
constexpr std::array<std::string_view, 5> counterparty_aliases{"корреспондент", "контрагент", "плательщик",
                                                               "получатель", "наименование"};
constexpr std::array<std::string_view, 5> inn_aliases{"инн корреспондента", "инн контрагента", "инн плательщика",
                                                      "инн получателя", "инн"};
constexpr std::array<std::string_view, 3> document_aliases{"№ документа", "номер документа", "номер"};

}  // namespace

bool SberParser::detect_statement(std::string_view text) const {
  const std::string header = lowered_header_line(text);
  // Both sides must appear. The short word also matches inside the long title, as "сумма по
  // дебету" contains "дебет".
  return (header.contains("сумма по дебету") || header.contains("дебет")) &&
         (header.contains("сумма по кредиту") || header.contains("кредит"));
}

StatementRows SberParser::parse_statement(std::string_view text) const {
  auto lines = read_statement_lines(text);
  if (!lines) return std::unexpected(std::move(lines.error()));
  const auto date = find_column(lines->header, date_aliases);
  if (!date) return std::unexpected(std::string(no_date_column_error));
  const auto debit = find_column(lines->header, debit_aliases);
  if (!debit) return std::unexpected(std::string("Не найдена колонка \"Сумма по дебету\""));
  const auto credit = find_column(lines->header, credit_aliases);
  if (!credit) return std::unexpected(std::string("Не найдена колонка \"Сумма по кредиту\""));
  // The second value is one past the rightmost required column. With the date at 0, debit at 4 and
  // credit at 5 it is 6, the number of cells a line needs to reach all three.
  const TitledLayout layout{*date,
                            std::max({*date, *debit, *credit}) + 1,
                            find_column(lines->header, purpose_aliases),
                            find_column(lines->header, counterparty_aliases),
                            find_column(lines->header, inn_aliases),
                            find_column(lines->header, document_aliases)};
  return read_titled_rows(lines->operations, layout, [&](const Cells& cells) -> std::optional<Movement> {
    // Credit is money received and debit money spent, seen from the account holder. Credit is
    // tried first, so a line with both above zero counts as income; one with neither gives no
    // movement.
    const double credit_amount = amount_value(cells, credit);
    if (credit_amount > 0) return Movement{"income", credit_amount};
    const double debit_amount = amount_value(cells, debit);
    if (debit_amount > 0) return Movement{"expense", debit_amount};
    return std::nullopt;
  });
}

}  // namespace quillon::ledger
