/*
 * Supplies the cash bridge's saturating integer arithmetic, the conversion from real amounts and
 * the rouble text. Both conversions share one rounding function, so the limits are handled in one
 * place.
 */
#include "app/cash_bridge/money.h"

#include <cmath>
#include <limits>

namespace quillon::cash_bridge {

namespace {
constexpr std::int64_t max_kopecks = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t min_kopecks = std::numeric_limits<std::int64_t>::min();
}  // namespace

std::int64_t round_to_int64(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);  // half away from zero
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (rounded >= 9223372036854775808.0) return max_kopecks;
  // The comparison is strict because -2^63 itself fits. Out-of-range values must be caught before
  // the cast, which is undefined for them.
  if (rounded < -9223372036854775808.0) return min_kopecks;
  return static_cast<std::int64_t>(rounded);
}

std::int64_t kopecks_from_rub(double roubles) { return round_to_int64(roubles * 100.0); }

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // A sum overflows only when both operands have the same sign, so the sign of `b` tells which
  // limit was passed.
  return b > 0 ? max_kopecks : min_kopecks;
}

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  // Subtracting a negative number can only overflow upward.
  return b < 0 ? max_kopecks : min_kopecks;
}

std::string format_rub(std::int64_t kopecks) {
  // The magnitude as unsigned, so that the lowest value has one too.
  const std::uint64_t magnitude = kopecks < 0 ? 0 - static_cast<std::uint64_t>(kopecks) : static_cast<std::uint64_t>(kopecks);
  const std::string digits = std::to_string(magnitude / 100);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in where the digits left are a multiple of three: 1234567 splits before
    // "234" and "567".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += "\u00A0";
    grouped += digits[i];
  }
  const bool negative = kopecks < 0 && magnitude >= 100;
  return (negative ? "\u2212" : "") + grouped + " \u20BD";
}

}  // namespace quillon::cash_bridge
