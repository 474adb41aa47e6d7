/*
 * Recognises and reads Alfa-Bank statements. Parsing splits the text into a header and operation
 * lines, finds the columns by title, and passes the shared row reader a layout and a function that
 * judges one line's money movement. The layout covers the date and the descriptive texts;
 * direction and amount come from that function alone.
 */
#include "app/ledger/bank_parsers/alfa.h"

#include <array>

#include "app/ledger/bank_parsers/statement_cells.h"
#include "app/ledger/bank_parsers/statement_rows.h"

namespace quillon::ledger {
namespace {

constexpr std::array<std::string_view, 3> date_aliases{"дата операции", "дата проводки", "дата"};
constexpr std::array<std::string_view, 3> income_aliases{"сумма прихода", "сумма поступления", "приход"};
constexpr std::array<std::string_view, 3> expense_aliases{"сумма расхода", "сумма списания", "расход"};
constexpr std::array<std::string_view, 3> single_amount_aliases{"сумма в валюте счёта", "сумма операции", "сумма"};
constexpr std::array<std::string_view, 3> purpose_aliases{"назначение платежа", "назначение", "описание"};
constexpr std::array<std::string_view, 4> counterparty_aliases{"контрагент", "плательщик", "получатель",
                                                               "наименование корреспондента"};
constexpr std::array<std::string_view, 3> inn_aliases{"инн корреспондента", "инн контрагента", "инн"};
constexpr std::array<std::string_view, 3> document_aliases{"№ документа", "номер документа", "номер"};

}  // namespace

bool AlfaParser::detect_statement(std::string_view text) const {
  const std::string header = lowered_header_line(text);
  if (header.contains("альфа") || header.contains("alfa")) return true;
  // Without the bank's name, the header must show both an income and an expense title; either
  // wording of each will do.
  return (header.contains("сумма прихода") || header.contains("сумма поступления")) &&
         (header.contains("сумма расхода") || header.contains("сумма списания"));
}

StatementRows AlfaParser::parse_statement(std::string_view text) const {
  auto lines = read_statement_lines(text);
  if (!lines) return std::unexpected(std::move(lines.error()));
  const auto date = find_column(lines->header, date_aliases);
  if (!date) return std::unexpected(std::string(no_date_column_error));
  const auto income = find_column(lines->header, income_aliases);
  const auto expense = find_column(lines->header, expense_aliases);
  const auto single_amount = find_column(lines->header, single_amount_aliases);
  if (!income && !expense && !single_amount) return std::unexpected(std::string("Не найдены колонки с суммами"));
  // The second value is one past the date column: a date at index 2 gives 3. The amount columns,
  // each optional here, do not enter it.
  const TitledLayout layout{*date,
                            *date + 1,
                            find_column(lines->header, purpose_aliases),
                            find_column(lines->header, counterparty_aliases),
                            find_column(lines->header, inn_aliases),
                            find_column(lines->header, document_aliases)};
  // With both columns present the pair decides, even if a single amount column was found too. An
  // income of 0 and an expense of 1500 give "expense" with 1500.
  const bool pair_mode = income && expense;
  return read_titled_rows(lines->operations, layout, [&](const Cells& cells) -> std::optional<Movement> {
    if (pair_mode) {
      if (const double amount = amount_value(cells, income); amount > 0) return Movement{"income", amount};
      if (const double amount = amount_value(cells, expense); amount > 0) return Movement{"expense", amount};
      return std::nullopt;
    }
    if (!single_amount) return std::nullopt;
    // The sign sets the direction and is then removed, so rows keep a positive amount: -250.5
    // becomes "expense" with 250.5.
    const double amount = amount_value(cells, single_amount);
    if (amount > 0) return Movement{"income", amount};
    if (amount < 0) return Movement{"expense", -amount};
    return std::nullopt;
  });
}

}  // namespace quillon::ledger
