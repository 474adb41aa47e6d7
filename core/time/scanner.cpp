/*
 * Reads fixed-width date and time text from left to right through one shared position. The reads
 * test for the end before they look at a character, so text that stops early is told apart from a
 * wrong character. The position moves past each accepted character and is not put back after a
 * fault, so a caller that wants to try another reading must start from a fresh copy.
 */
#include "core/time/scanner.h"

namespace quillon::time {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string describe(ScanFault fault) {
  switch (fault) {
    case ScanFault::premature_end: return "premature end of input";
    case ScanFault::trailing_input: return "trailing input";
    case ScanFault::invalid_characters: return "input contains invalid characters";
    case ScanFault::out_of_range: return "input is out of range";
  }
  return "input contains invalid characters";
}

std::expected<int, ScanFault> Scanner::digits(int count) {
  int value = 0;
  for (int i = 0; i < count; ++i) {
    if (at_end()) return std::unexpected(ScanFault::premature_end);
    if (!is_digit(peek())) return std::unexpected(ScanFault::invalid_characters);
    // Appends one decimal digit: "2024" gives 2, 20, 202, 2024. Up to nine digits fit a 32-bit
    // int.
    value = value * 10 + (peek() - '0');
    skip();
  }
  return value;
}

std::expected<int, ScanFault> Scanner::digits_in_range(int count, int low, int high) {
  auto value = digits(count);
  // The range is tested after all digits are read, so month "13" is out of range but "1x" is
  // invalid characters.
  if (value && (*value < low || *value > high)) return std::unexpected(ScanFault::out_of_range);
  return value;
}

std::expected<void, ScanFault> Scanner::literal(char expected) {
  if (at_end()) return std::unexpected(ScanFault::premature_end);
  if (peek() != expected) return std::unexpected(ScanFault::invalid_characters);
  skip();
  return {};
}

std::expected<void, ScanFault> Scanner::word_ignoring_case(std::string_view word) {
  // Against "UTC", "ut" ends prematurely, while "utx" fails at its third character.
  for (char expected : word) {
    if (at_end()) return std::unexpected(ScanFault::premature_end);
    if (lower_ascii(peek()) != lower_ascii(expected)) return std::unexpected(ScanFault::invalid_characters);
    skip();
  }
  return {};
}

std::expected<std::chrono::year_month_day, ScanFault> Scanner::date() {
  auto year = digits(4);
  if (!year) return std::unexpected(year.error());
  if (auto dash = literal('-'); !dash) return std::unexpected(dash.error());
  auto month = digits_in_range(2, 1, 12);
  if (!month) return std::unexpected(month.error());
  if (auto dash = literal('-'); !dash) return std::unexpected(dash.error());
  auto day = digits_in_range(2, 1, 31);
  if (!day) return std::unexpected(day.error());
  // The operators build the date without checking it: 2023-02-30 comes back as a value whose ok()
  // is false.
  return std::chrono::year{*year} / *month / *day;
}

std::expected<void, ScanFault> Scanner::end() const {
  if (!at_end()) return std::unexpected(ScanFault::trailing_input);
  return {};
}

}  // namespace quillon::time
