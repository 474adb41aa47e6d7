/*
 * Builds a quoted, escaped copy of a text in one pass over its bytes. Bytes with an escape are
 * handled one at a time, a two-byte C1 control as a pair, and other characters are copied whole by
 * the length their lead byte announces.
 */
#include "core/text/debug_quote.h"

#include <algorithm>

#include <fmt/format.h>

namespace quillon::text {
namespace {

// The length of the UTF-8 sequence starting with `lead`; 1 for a byte that starts none.
std::size_t sequence_length(unsigned char lead) {
  // Tested from the highest lead down, so each range needs only its lower bound. A continuation
  // byte (0x80 to 0xBF) falls through to 1.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// C1 controls (U+0080 to U+009F) arrive as C2 80 … C2 9F.
bool is_c1_control(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
         static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

}  // namespace

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", byte);
        } else if (is_c1_control(text, at)) {
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[at + 1]));
          ++at;
        } else {
          // Cut to what is left, so a sequence broken off at the end of the text does not move the
          // position past it.
          const std::size_t length = std::min(sequence_length(byte), text.size() - at);
          out.append(text, at, length);
          at += length;
          continue;
        }
    }
    ++at;
  }
  return out + "\"";
}

}  // namespace quillon::text
