/*
 * Builds percent-encoded URL text byte by byte. Both public functions go through append_encoded,
 * so a value encoded alone matches the same value inside a query.
 */
#include "market/http/build_query.h"

namespace quillon::market {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void append_encoded(std::string& out, std::string_view text) {
  static constexpr char hex_digits[] = "0123456789ABCDEF";
  for (const char c : text) {
    // Plain char may be signed; without the cast a byte above 0x7F could give a negative index
    // into hex_digits.
    const auto byte = static_cast<unsigned char>(c);
    if (is_unreserved(byte)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      // High half first: a space, 0x20, becomes "%20".
      out.push_back(hex_digits[byte >> 4]);
      out.push_back(hex_digits[byte & 0x0F]);
    }
  }
}

}  // namespace

std::string percent_encode(std::string_view text) {
  std::string encoded;
  append_encoded(encoded, text);
  return encoded;
}

std::string build_query(std::string_view url, const QueryParams& params) {
  std::string full{url};
  if (params.empty()) return full;
  // Only the first pair needs this choice: "/a" with x=1 and y=2 gives "/a?x=1&y=2", while
  // "/a?b=3" gives "/a?b=3&x=1&y=2".
  char separator = full.find('?') == std::string::npos ? '?' : '&';
  for (const auto& [key, value] : params) {
    full.push_back(separator);
    append_encoded(full, key);
    full.push_back('=');
    append_encoded(full, value);
    separator = '&';
  }
  return full;
}

}  // namespace quillon::market
