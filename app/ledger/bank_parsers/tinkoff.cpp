/*
 * Recognises a T-Bank statement by its header line and turns its lines into rows. parse_statement
 * finds the columns once from the header, then hands read_titled_rows a layout and a rule that
 * decides each line's direction and amount. Only the date and amount columns are required; without
 * the others the matching fields stay empty, and without a type column the sign gives the
 * direction.
 */
#include "app/ledger/bank_parsers/tinkoff.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/ledger/bank_parsers/statement_cells.h"
#include "app/ledger/bank_parsers/statement_rows.h"
#include "core/text/lower_case.h"

namespace quillon::ledger {
namespace {

// The aliases are matched as substrings of the title, so "дата" also takes in longer titles such
// as "дата проводки".
constexpr std::array<std::string_view, 2> date_aliases{"дата операции", "дата"};
constexpr std::array<std::string_view, 3> amount_aliases{"сумма операции", "сумма платежа", "сумма"};
constexpr std::array<std::string_view, 3> type_aliases{"тип операции", "направление", "приход/расход"};
constexpr std::array<std::string_view, 3> purpose_aliases{"назначение платежа", "описание", "назначение"};
constexpr std::array<std::string_view, 3> counterparty_aliases{"контрагент", "плательщик", "получатель"};
constexpr std::array<std::string_view, 4> inn_aliases{"инн контрагента", "инн плательщика", "инн получателя",
                                                      "инн"};
constexpr std::array<std::string_view, 2> document_aliases{"№ документа", "номер документа"};

// These are stems in lower case, so that "прих" is found in "приход" and "прихода"; the cell must
// be lower-cased before the comparison.
constexpr std::array<std::string_view, 3> income_words{"прих", "зачисл", "поступ"};
constexpr std::array<std::string_view, 3> expense_words{"расх", "спис", "исх"};

bool contains_any(std::string_view text, std::span<const std::string_view> words) {
  return std::ranges::any_of(words, [&](std::string_view word) { return text.contains(word); });
}

}  // namespace

bool TinkoffParser::detect_statement(std::string_view text) const {
  const std::string header = lowered_header_line(text);
  if (header.contains("тинькофф") || header.contains("т-банк") || header.contains("tinkoff") ||
      header.contains("tbank")) {
    return true;
  }
  // Without the bank's name the operation amount title decides, but a header with a separate
  // credit sum is left alone, as the parser works from a single amount column.
  return header.contains("сумма операции") && !header.contains("сумма по кредиту");
}

StatementRows TinkoffParser::parse_statement(std::string_view text) const {
  auto lines = read_statement_lines(text);
  if (!lines) return std::unexpected(std::move(lines.error()));
  const auto date = find_column(lines->header, date_aliases);
  if (!date) return std::unexpected(std::string(no_date_column_error));
  const auto amount_column = find_column(lines->header, amount_aliases);
  if (!amount_column) return std::unexpected(std::string("Не найдена колонка с суммой"));
  const auto type = find_column(lines->header, type_aliases);
  const TitledLayout layout{*date,
                            std::max(*date, *amount_column) + 1,
                            find_column(lines->header, purpose_aliases),
                            find_column(lines->header, counterparty_aliases),
                            find_column(lines->header, inn_aliases),
                            find_column(lines->header, document_aliases)};
  return read_titled_rows(lines->operations, layout, [&](const Cells& cells) -> std::optional<Movement> {
    const double amount = amount_value(cells, amount_column);
    // This covers an empty or unreadable cell as well, since amount_value turns both into 0.
    if (amount == 0) return std::nullopt;
    if (type) {
      // The type column may lie beyond the end of a short line; the empty text used then matches
      // no word and leaves the choice to the sign.
      const std::string type_cell = *type < cells.size() ? text::lower_case(cells[*type]) : std::string();
      // The word outranks the sign: "Списание" with 150 and with -150 both give an expense of 150.
      // Income words are tried first, so they win in a cell that holds both kinds.
      if (contains_any(type_cell, income_words)) return Movement{"income", std::fabs(amount)};
      if (contains_any(type_cell, expense_words)) return Movement{"expense", std::fabs(amount)};
    }
    if (amount > 0) return Movement{"income", amount};
    // Without a known word, -150 becomes an expense of 150, so the amounts made here are positive.
    return Movement{"expense", -amount};
  });
}

}  // namespace quillon::ledger
