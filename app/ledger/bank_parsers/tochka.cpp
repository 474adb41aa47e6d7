/*
 * Recognises a Tochka statement by its header titles but reads it by cell position, so the titles
 * play no part in parsing. Each operation line is split, its direction word is looked up in a
 * table by direction_of, and the entry found also tells which cells hold the counterparty. A bad
 * date, direction or amount ends the whole parse with an error that names the line.
 */
#include "app/ledger/bank_parsers/tochka.h"

#include <algorithm>
#include <array>

#include "app/ledger/bank_parsers/statement_cells.h"
#include "app/ledger/bank_parsers/statement_text.h"
#include "app/ledger/bank_parsers/statement_rows.h"
#include "core/text/lower_case.h"
#include "core/text/plural_ru.h"
#include "core/text/white_space.h"
#include "fmt/format.h"

namespace quillon::ledger {
namespace {

// One more than the highest cell that is indexed directly, the amount at 6. The purpose and
// counterparty cells lie further on and go through text_value and optional_value, which give
// nothing on a shorter line.
constexpr std::size_t min_cells = 7;
constexpr std::size_t date_cell = 0;
constexpr std::size_t direction_cell = 5;
constexpr std::size_t amount_cell = 6;
constexpr std::size_t purpose_cell = 10;

// Where a direction's counterparty stands, and the words that name the direction.
struct Direction {
  std::string_view name;
  // `prefixes` count only at the start of the cell and `anywhere` at any place in it. Both are
  // compared with a lower-cased cell, so they must be written in lower case.
  std::array<std::string_view, 3> prefixes;
  std::array<std::string_view, 3> anywhere;
  std::size_t name_cell;
  std::size_t inn_cell;
};

// Income is tested first, so a cell holding both "credit" and "debit" is income.
constexpr std::array<Direction, 2> directions{{
    {"income", {"зач", "вход", "прих"}, {"incoming", "credit", "income"}, 11, 13},
    {"expense", {"спис", "исх", "расх"}, {"outgoing", "debit", "expense"}, 19, 21},
}};

// "Зачисление" starts with "зач" and is income, while "Отмена списания" starts with no known
// prefix and gives nullptr. The pointer leads into the constant table, so it stays valid after the
// call.
const Direction* direction_of(std::string_view cell) {
  const std::string word = text::lower_case(text::trim_white_space(cell));
  for (const Direction& direction : directions) {
    const bool begins = std::ranges::any_of(direction.prefixes, [&](std::string_view p) { return word.starts_with(p); });
    const bool holds = std::ranges::any_of(direction.anywhere, [&](std::string_view w) { return word.contains(w); });
    if (begins || holds) return &direction;
  }
  return nullptr;
}

}  // namespace

bool TochkaParser::detect_statement(std::string_view text) const {
  const std::string header = lowered_header_line(text);
  // A date title alone is not enough, as other banks' headers can hold one; a purpose or direction
  // title must stand beside it.
  return (header.contains("дата операции") || header.contains("дата опер")) &&
         (header.contains("назначение платежа") || header.contains("зачислен") || header.contains("списан") ||
          header.contains("направлен"));
}

StatementRows TochkaParser::parse_statement(std::string_view text) const {
  auto lines = read_statement_lines(text);
  if (!lines) return std::unexpected(std::move(lines.error()));
  if (lines->header.size() < min_cells) {
    return std::unexpected(fmt::format("Неверный формат файла: заголовок содержит {}, ожидалось минимум {}",
                                       text::count_ru(lines->header.size(), {"колонку", "колонки", "колонок"}),
                                       min_cells));
  }
  std::vector<BankStatementRow> rows;
  for (const StatementLine& line : lines->operations) {
    const Cells cells = split_csv_line(line.text, ';');
    // This test must stay ahead of the direct indexing below.
    if (cells.size() < min_cells) continue;
    auto date = read_operation_date(cells[date_cell]);
    if (!date) return std::unexpected(bad_date_error(line.number, cells[date_cell]));
    const Direction* direction = direction_of(cells[direction_cell]);
    if (!direction) {
      return std::unexpected(bad_cell_error(line.number, "неизвестное направление", cells[direction_cell]));
    }
    // An empty or unreadable amount is an error here and not a skipped line, while a written
    // "0,00" still makes a row.
    const auto amount = parse_amount(cells[amount_cell]);
    if (!amount) {
      return std::unexpected(bad_cell_error(line.number, "не удалось разобрать сумму", cells[amount_cell]));
    }
    // No document number is read from this format, so that field is left as none.
    rows.push_back({std::move(*date), std::string(direction->name), *amount,
                    std::string(text_value(cells, purpose_cell)), std::string(text_value(cells, direction->name_cell)),
                    optional_value(cells, direction->inn_cell), std::nullopt});
  }
  return rows;
}

}  // namespace quillon::ledger
