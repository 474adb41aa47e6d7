#pragma once
// What the four parsers share: the error texts, the cell values of an operation line, and, for the
// parsers that find their columns by header titles (Sber, Alfa-Bank, T-Bank), the walk over the lines.
//
// For each operation line: a line with fewer cells than `min_cells` is skipped; its date cell must
// read (else "Строка N: неверная дата '<cell as split>'"); the bank's rule then gives the movement
// or none (the line is skipped); the row takes the purpose, counterparty, INN and document columns.
// A quoted cell is cut to its first 40 characters and "…": a broken file can hold a cell of
// kilobytes, and the message is shown to the user whole.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/ledger/bank_parsers/bank_parser.h"
#include "app/ledger/bank_parsers/statement_text.h"

namespace quillon::ledger {

inline constexpr std::string_view no_date_column_error = "Не найдена колонка с датой";

// "Строка N: <what> '<cell, cut>'".
std::string bad_cell_error(std::size_t line_number, std::string_view what, std::string_view cell);
std::string bad_date_error(std::size_t line_number, std::string_view cell);

using Cells = std::vector<std::string>;

// The cell at `column`, trimmed; empty when the column was not found or the line is too short.
std::string_view text_value(const Cells& cells, std::optional<std::size_t> column);
// The same, none when empty.
std::optional<std::string> optional_value(const Cells& cells, std::optional<std::size_t> column);
// The cell at `column` read as an amount; an unreadable, missing or absent cell counts as 0.
double amount_value(const Cells& cells, std::optional<std::size_t> column);

struct Movement {
  std::string_view direction;  // "income" or "expense"
  double amount;
};

struct TitledLayout {
  std::size_t date;
  std::size_t min_cells;
  std::optional<std::size_t> purpose;
  std::optional<std::size_t> counterparty;
  std::optional<std::size_t> inn;
  std::optional<std::size_t> document;
};

using MovementRule = std::function<std::optional<Movement>(const Cells&)>;

StatementRows read_titled_rows(std::span<const StatementLine> operations, const TitledLayout& layout,
                               const MovementRule& movement_of);

}  // namespace quillon::ledger
