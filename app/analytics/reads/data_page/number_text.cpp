/*
 * Lays a double out by the script's rules: std::to_chars gives the shortest round-trip digits and
 * their exponent, and the place of the point then picks one of four layouts.
 */
#include "app/analytics/reads/data_page/number_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace quillon::analytics {

std::string script_number_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return "0";
  std::string out = value < 0 ? "-" : "";
  // "d.ddde±x": the shortest digits and the exponent of the first one.
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  const std::string_view scientific(buffer, written.ptr);
  const auto e = scientific.find('e');
  std::string digits(1, scientific[0]);
  // A single digit has no point, so 'e' stands at index 1 and nothing is added.
  if (e > 1) digits += scientific.substr(2, e - 2);
  int exponent = 0;
  // std::from_chars refuses a leading plus, so it is stepped over.
  std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+'), scientific.data() + scientific.size(), exponent);
  // With value = 0.digits × 10^n, as the script's rules count it.
  const int n = exponent + 1;
  const int k = static_cast<int>(digits.size());
  // 1500 has digits 15 and n = 4: two zeros follow.
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    // 12.5 has digits 125 and n = 2.
    out += digits.substr(0, static_cast<std::size_t>(n));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    // 0.00015 has n = -3, so three zeros precede 15.
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += n - 1 < 0 ? '-' : '+';
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

}  // namespace quillon::analytics
