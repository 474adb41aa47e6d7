#pragma once
// Decimal number literals as doubles, the one conversion of the reader and of numbers that arrive
// as text.

#include <optional>
#include <string_view>

namespace quillon::json {

// The nearest double of a well-formed literal ([-] digits [. digits] [e [+-] digits]; a digit on
// at least one side of the point); below the double range, zero of the literal's sign; above it,
// none.
std::optional<double> nearest_double(std::string_view literal);

}  // namespace quillon::json
