#include "core/json/decimal_literal.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace quillon::json {
namespace {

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
  long long written = 0;
  if (i < token.size()) {
    long long sign = 1;
    ++i;
    if (token[i] == '+' || token[i] == '-') sign = token[i++] == '-' ? -1 : 1;
    for (; i < token.size(); ++i) {
      written = std::min(written * 10 + (token[i] - '0'), 1'000'000'000LL);
    }
    written *= sign;
  }
  return exponent + written > 0;
}

}  // namespace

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
