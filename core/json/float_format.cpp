#include "core/json/float_format.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace quillon::json {
namespace {

// The digits of the shortest round-trip form and the decimal exponent k with value = 0.digits × 10^k.
struct Decimal {
  char digits[24];
  int count;
  int exponent;
};

Decimal shortest_decimal(double magnitude) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::scientific);
  // buffer holds d[.ddd]e±xx
  Decimal decimal{};
  const char* p = buffer;
  for (; p < result.ptr && *p != 'e'; ++p) {
    if (*p != '.') decimal.digits[decimal.count++] = *p;
  }
  // p is at 'e', followed by the sign and the exponent's digits (the buffer is not terminated)
  const bool negative = p[1] == '-';
  int exponent = 0;
  std::from_chars(p + 2, result.ptr, exponent);
  decimal.exponent = (negative ? -exponent : exponent) + 1;
  return decimal;
}

}  // namespace

void append_float(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (std::signbit(value)) out += '-';
  if (value == 0) {
    out += "0.0";
    return;
  }
  const Decimal d = shortest_decimal(std::fabs(value));
  const std::string_view digits(d.digits, d.count);
  const int k = d.exponent;
  if (k > 0 && k <= 16) {
    if (d.count <= k) {
      out += digits;
      out.append(k - d.count, '0');
      out += ".0";
    } else {
      out += digits.substr(0, k);
      out += '.';
      out += digits.substr(k);
    }
  } else if (k <= 0 && k >= -4) {
    out += "0.";
    out.append(-k, '0');
    out += digits;
  } else {
    out += digits[0];
    if (d.count > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    char exponent[8];
    const auto end = std::to_chars(exponent, exponent + sizeof exponent, k - 1).ptr;
    out.append(exponent, end);
  }
}

std::string format_float(double value) {
  std::string out;
  append_float(out, value);
  return out;
}

std::string format_float_plain(double value) {
  if (!std::isfinite(value)) return "null";
  // Fixed notation with no precision given is the shortest form that reads back.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

}  // namespace quillon::json
