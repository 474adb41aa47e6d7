#pragma once
// Decimal number literals as doubles, the one conversion of the reader and of numbers that arrive
// as text.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillon::json {

// The nearest double of a well-formed literal ([-] digits [. digits] [e [+-] digits]; a digit on
// at least one side of the point); below the double range, zero of the literal's sign; above it,
// none.
std::optional<double> nearest_double(std::string_view literal);

// A literal's value when it is a whole number within the 64-bit magnitudes, whatever its spelling
// (5.0, 1e3, 1E+2, -0, 0.5e1): its sign and magnitude, exact, without passing through a double.
struct WholeNumber {
  bool negative = false;  // never set for zero
  std::uint64_t magnitude = 0;
};
std::optional<WholeNumber> whole_number(std::string_view literal);

// The value a number field holds: a negative zero (-0, -0.0, -1e-400) is zero.
inline double without_negative_zero(double value) { return value == 0 ? 0.0 : value; }

}  // namespace quillon::json
