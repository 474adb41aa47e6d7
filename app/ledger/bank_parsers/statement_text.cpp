/*
 * Takes a statement from raw bytes to numbered lines and cells. Decoding keeps valid UTF-8 and
 * otherwise converts each byte through cp1251_character and append_utf8; cut_line then walks the
 * decoded text, with each cut saying where the next begins. The operation lines are views into the
 * caller's text, which must outlive them, while the header's cells are copies.
 */
#include "app/ledger/bank_parsers/statement_text.h"

#include <array>
#include <cstdint>

#include "core/text/utf8.h"
#include "core/text/white_space.h"

namespace quillon::ledger {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Windows-1251 bytes 80 to BF; A0 (the no-break space) reads as a plain space and the unassigned 98
// as "?". C0 to FF are U+0410 to U+044F in order.
constexpr std::array<char16_t, 64> cp1251_high = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, u'?',   0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, u' ',   0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// The upper range is a plain offset: byte E0 gives 0x0410 + 0x20 = 0x0430. Only 80 to BF reach the
// table, so the index stays within 0 to 63.
char16_t cp1251_character(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return static_cast<char16_t>(0x0410 + (byte - 0xC0));
  return cp1251_high[byte - 0x80];
}

// Writes one to three bytes: 0x0410 becomes D0 90 and 0x20AC becomes E2 82 AC. Surrogates are not
// handled, and cp1251_character yields none.
void append_utf8(std::string& out, char16_t character) {
  if (character < 0x80) {
    out.push_back(static_cast<char>(character));
  } else if (character < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (character >> 6)));
    out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (character >> 12)));
    out.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
  }
}

// The line that starts at `at`, without its line end, and where the next one starts.
struct LineCut {
  std::string_view line;
  std::size_t next;
};

LineCut cut_line(std::string_view text, std::size_t at) {
  const std::size_t end = text.find('\n', at);
  // With no line break left, `next` is the text's size, the value that ends the loop in
  // read_statement_lines.
  if (end == std::string_view::npos) return {text.substr(at), text.size()};
  std::string_view line = text.substr(at, end - at);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return {line, end + 1};
}

std::string_view without_byte_order_mark(std::string_view text) {
  if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
  return text;
}

}  // namespace

std::string decode_statement_text(std::string_view bytes) {
  bytes = without_byte_order_mark(bytes);
  if (text::is_valid_utf8(bytes)) return std::string(bytes);
  std::string decoded;
  // Two bytes per input byte is an estimate that fits Cyrillic letters; the string still grows if
  // three-byte characters need more.
  decoded.reserve(bytes.size() * 2);
  for (const char byte : bytes) append_utf8(decoded, cp1251_character(static_cast<unsigned char>(byte)));
  return decoded;
}

// `"a;""b""";c` gives the cells `a;"b"` and `c`. An empty line gives one empty cell, "a;" gives
// two cells, and after an unclosed quote the rest of the line stays in one cell.
std::vector<std::string> split_csv_line(std::string_view line, char separator) {
  std::vector<std::string> cells(1);
  bool in_quotes = false;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char character = line[at];
    if (character == '"') {
      // Inside quotes a doubled quote is one character of the cell; the extra step keeps its
      // second half from closing the quotes.
      if (in_quotes && at + 1 < line.size() && line[at + 1] == '"') {
        cells.back().push_back('"');
        ++at;
      } else {
        in_quotes = !in_quotes;
      }
    } else if (character == separator && !in_quotes) {
      cells.emplace_back();
    } else {
      cells.back().push_back(character);
    }
  }
  return cells;
}

std::optional<std::string_view> statement_header_line(std::string_view text) {
  text = without_byte_order_mark(text);
  if (text.empty()) return std::nullopt;
  return cut_line(text, 0).line;
}

std::expected<StatementLines, std::string> read_statement_lines(std::string_view text) {
  text = without_byte_order_mark(text);
  if (text.empty()) return std::unexpected(std::string(empty_file_error));
  LineCut cut = cut_line(text, 0);
  StatementLines lines{split_csv_line(cut.line, ';'), {}};
  for (std::size_t number = 2; cut.next < text.size(); ++number) {
    cut = cut_line(text, cut.next);
    if (!text::trim_white_space(cut.line).empty()) lines.operations.push_back({number, cut.line});
  }
  return lines;
}

}  // namespace quillon::ledger
