/*
 * Scans and formats decimal numbers as text, without the locale. The check moves one position over
 * the whole part, fraction and exponent, each measured by the same digit counter, and accepts only
 * if it ends exactly at the end of the text.
 */
#include "core/text/decimal_text.h"

#include <algorithm>

#include <fmt/format.h>

namespace quillon::text {

std::size_t digits_at(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return end - at;
}

bool is_unsigned_decimal(std::string_view text) {
  std::size_t at = digits_at(text, 0);
  const std::size_t whole = at;
  std::size_t fraction = 0;
  if (at < text.size() && text[at] == '.') {
    fraction = digits_at(text, ++at);
    at += fraction;
  }
  // Either side of the point may be empty but not both: "5." and ".5" pass, "." does not.
  if (whole == 0 && fraction == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t exponent = digits_at(text, at);
    if (exponent == 0) return false;
    at += exponent;
  }
  return at == text.size();
}

std::string decimal_comma(double value, int digits) {
  std::string text = fmt::format("{:.{}f}", value, digits);
  // Checked after rounding: -0.04 with one decimal is "-0.0" and loses its sign, while -0.06 is
  // "-0.1" and keeps it.
  if (text.starts_with('-') && std::ranges::all_of(text.substr(1), [](char c) { return c == '0' || c == '.'; })) {
    text.erase(0, 1);
  }
  std::ranges::replace(text, '.', ',');
  return text;
}

}  // namespace quillon::text
