#pragma once
// The text of a bank statement file: its bytes decoded, cut into lines and the lines into cells.
// Pure functions on values; nothing here fails except reading a text that holds no line.
//
// Decoding: a leading UTF-8 byte-order mark is dropped; valid UTF-8 is the text as it is; anything
// else is read byte by byte as Windows-1251 by our own table (A0 as a plain space, 98 as "?").
//
// Lines: cut at "\n", a "\r" just before it belonging to the line end; a text ending in "\n" has no
// empty line after it. The first line is the header; the others are numbered by their place in the
// text (the header is line 1, blank lines count) and the blank ones (empty once trimmed) are skipped.
// A line break always ends a line, inside quotes too.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::ledger {

std::string decode_statement_text(std::string_view bytes);

// The cells of `line` split at `separator` outside double quotes; quotes open and close anywhere in a
// cell and are dropped, two of them inside quotes give one. Never empty; cells are not trimmed.
std::vector<std::string> split_csv_line(std::string_view line, char separator);

// A non-blank line after the header, as a view into the statement's text.
struct StatementLine {
  std::size_t number;
  std::string_view text;
};

struct StatementLines {
  std::vector<std::string> header;  // the first line's cells
  std::vector<StatementLine> operations;
};

inline constexpr std::string_view empty_file_error = "Пустой файл";

// The header line of `text` (a leading U+FEFF dropped), or none when the text holds no line.
std::optional<std::string_view> statement_header_line(std::string_view text);

// The lines of `text`, or "Пустой файл" when it holds none.
std::expected<StatementLines, std::string> read_statement_lines(std::string_view text);

}  // namespace quillon::ledger
