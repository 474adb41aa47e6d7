#include "vault/csv_export/csv_fields.h"

#include <charconv>
#include <cmath>

namespace quillon::vault {

std::string csv_escape_field(std::string_view text) {
  if (text.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

std::string csv_real_text(double value) {
  if (!std::isfinite(value)) return {};
  // Room for the longest fixed form: the smallest subnormal has 324 digits after the point.
  char text[400];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return {text, written.ptr};
}

}  // namespace quillon::vault
