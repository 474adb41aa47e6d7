/*
 * Builds the rows and error texts the bank parsers have in common. read_titled_rows splits each
 * operation line, reads its date, asks the bank's rule for the movement and fills the remaining
 * fields through text_value and optional_value, which tolerate absent columns. The first
 * unreadable date ends the walk with an error, and the rows gathered so far are dropped.
 */
#include "app/ledger/bank_parsers/statement_rows.h"

#include "app/ledger/bank_parsers/statement_cells.h"
#include "core/text/truncate.h"
#include "core/text/white_space.h"
#include "fmt/format.h"

namespace quillon::ledger {

namespace {

constexpr std::size_t quoted_cell_chars = 40;

}  // namespace

std::string bad_cell_error(std::size_t line_number, std::string_view what, std::string_view cell) {
  return fmt::format("Строка {}: {} '{}'", line_number, what, text::truncate_with_ellipsis(cell, quoted_cell_chars));
}

std::string bad_date_error(std::size_t line_number, std::string_view cell) {
  return bad_cell_error(line_number, "неверная дата", cell);
}

// The result is a view into `cells`, so it must be copied before they go out of scope.
std::string_view text_value(const Cells& cells, std::optional<std::size_t> column) {
  if (!column || *column >= cells.size()) return {};
  return text::trim_white_space(cells[*column]);
}

std::optional<std::string> optional_value(const Cells& cells, std::optional<std::size_t> column) {
  const std::string_view value = text_value(cells, column);
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

// An unreadable amount cannot be told from a real 0 here; a caller that must report it has to use
// parse_amount itself.
double amount_value(const Cells& cells, std::optional<std::size_t> column) {
  if (!column || *column >= cells.size()) return 0.0;
  return parse_amount(cells[*column]).value_or(0.0);
}

StatementRows read_titled_rows(std::span<const StatementLine> operations, const TitledLayout& layout,
                               const MovementRule& movement_of) {
  std::vector<BankStatementRow> rows;
  for (const StatementLine& line : operations) {
    const Cells cells = split_csv_line(line.text, ';');
    // `min_cells` must be greater than `date`, because the date cell is indexed below without a
    // check.
    if (cells.size() < layout.min_cells) continue;
    // The date is read before the rule runs, so a bad date is an error even on a line the rule
    // would skip.
    auto date = read_operation_date(cells[layout.date]);
    if (!date) return std::unexpected(bad_date_error(line.number, cells[layout.date]));
    const auto movement = movement_of(cells);
    if (!movement) continue;
    rows.push_back({std::move(*date), std::string(movement->direction), movement->amount,
                    std::string(text_value(cells, layout.purpose)), std::string(text_value(cells, layout.counterparty)),
                    optional_value(cells, layout.inn), optional_value(cells, layout.document)});
  }
  return rows;
}

}  // namespace quillon::ledger
