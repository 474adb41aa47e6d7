#pragma once
// Decimal numbers kept as text. Whole ones (dimensions of analytics rows, `_meta` settings): digits
// with at most one leading "+" (or "-" for a signed type) and nothing else: no blank, no fraction,
// no further sign. A number out of the type's range is none too. And a number as a Russian text
// shows it to the merchant: with the decimal comma.

#include <charconv>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillon::text {

// The number of ASCII digits in `text` from `at` on.
std::size_t digits_at(std::string_view text, std::size_t at);

// Whether `text` as a whole is digits [. [digits]] or . digits, then optionally e or E, a sign and
// digits: the decimal form of a real number without its sign, blanks or separators, which the
// callers settle themselves.
bool is_unsigned_decimal(std::string_view text);

// `value` with `digits` decimals and the decimal comma ("12,5"), no grouping; a value that rounds to
// zero shows no sign ("0,0", never "-0,0").
std::string decimal_comma(double value, int digits);

template <std::integral T>
std::optional<T> parse_decimal(std::string_view text) {
  // std::from_chars takes "-" but not "+", and would take "-" for unsigned types too.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  if constexpr (std::unsigned_integral<T>) {
    if (text.starts_with('-')) return std::nullopt;
  }
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace quillon::text
