#pragma once
// The one way a double becomes text: in written JSON and in the reader's messages alike.

#include <string>

namespace quillon::json {

// The shortest decimal form that reads back to the same double, laid out as 12.0, 0.00001, 1e16,
// 1.5e-7, -0.0: plain notation for decimal exponents from -4 to 16 (a whole value keeps ".0"),
// scientific notation otherwise. NaN and the infinities are written `null`.
void append_float(std::string& out, double value);
std::string format_float(double value);

// The shortest decimal form that reads back to the same double, always in plain notation and
// without a fraction when whole (60, 1.4, 0.00001, 1e16 as 10000000000000000), for numbers
// written inside texts such as notification metadata. NaN and the infinities are `null`.
std::string format_float_plain(double value);

}  // namespace quillon::json
