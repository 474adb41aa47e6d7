#include "core/json/decimal_literal.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace quillon::json {
namespace {

// The exponent of a literal from its 'e' on, saturated far beyond any 64-bit magnitude.
long long written_exponent(std::string_view exponent_part) {
  if (exponent_part.empty()) return 0;
  std::size_t i = 1;  // the 'e'
  long long sign = 1;
  if (exponent_part[i] == '+' || exponent_part[i] == '-') sign = exponent_part[i++] == '-' ? -1 : 1;
  long long written = 0;
  for (; i < exponent_part.size(); ++i) written = std::min(written * 10 + (exponent_part[i] - '0'), 1'000'000'000LL);
  return sign * written;
}

// Whether a number token that the double range cannot hold is too large (rather than too small):
// the decimal exponent of its first significant digit decides.
bool overflows(std::string_view token) {
  long long exponent = 0;
  bool seen_significant = false;
  bool after_point = false;
  std::size_t i = token.front() == '-' ? 1 : 0;
  for (; i < token.size() && token[i] != 'e' && token[i] != 'E'; ++i) {
    const char c = token[i];
    if (c == '.') {
      after_point = true;
    } else if (!seen_significant && c == '0') {
      if (after_point) --exponent;
    } else {
      seen_significant = true;
      if (!after_point) ++exponent;
    }
  }
  return exponent + written_exponent(token.substr(i)) > 0;
}

}  // namespace

std::optional<WholeNumber> whole_number(std::string_view literal) {
  const bool negative = literal.starts_with('-');
  if (negative) literal.remove_prefix(1);
  const std::size_t exponent_at = literal.find_first_of("eE");
  const std::string_view mantissa = literal.substr(0, exponent_at);
  const long long exponent =
      written_exponent(exponent_at == std::string_view::npos ? std::string_view() : literal.substr(exponent_at));
  const std::size_t point = mantissa.find('.');
  const std::string_view integer_digits = mantissa.substr(0, point);
  const std::string_view fraction_digits =
      point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
  // The digits of integer and fraction as one run; the value's point stands `whole_digits` into it.
  const long long whole_digits = static_cast<long long>(integer_digits.size()) + exponent;
  std::uint64_t magnitude = 0;
  const long long digit_count = static_cast<long long>(integer_digits.size() + fraction_digits.size());
  for (long long i = 0; i < digit_count; ++i) {
    const char c = i < static_cast<long long>(integer_digits.size())
                       ? integer_digits[static_cast<std::size_t>(i)]
                       : fraction_digits[static_cast<std::size_t>(i) - integer_digits.size()];
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (i >= whole_digits) {
      if (digit != 0) return std::nullopt;  // a digit after the point
      continue;
    }
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  // Zeros that the exponent puts after the last digit.
  for (long long i = digit_count; i < whole_digits && magnitude != 0; ++i) {
    if (magnitude > std::numeric_limits<std::uint64_t>::max() / 10) return std::nullopt;
    magnitude *= 10;
  }
  return WholeNumber{negative && magnitude != 0, magnitude};
}

std::optional<double> nearest_double(std::string_view literal) {
  double value = 0;
  const auto result = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    if (overflows(literal)) return std::nullopt;
    return literal.front() == '-' ? -0.0 : 0.0;
  }
  return value;
}

}  // namespace quillon::json
