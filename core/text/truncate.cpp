/*
 * Walks the text with utf8_step and copies the prefix that ends on a step boundary, so a cut never
 * falls inside a valid character.
 */
#include "core/text/truncate.h"

#include "core/text/utf8.h"

namespace quillon::text {

std::string truncate_chars(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t taken = 0; taken < count && end < text.size(); ++taken) {
    end += utf8_step(text, end).length;
  }
  return std::string(text.substr(0, end));
}

std::string truncate_with_ellipsis(std::string_view text, std::size_t count) {
  std::string kept = truncate_chars(text, count);
  // A prefix shorter than the text means something was cut. The mark comes on top of `count`:
  // "abcd" with 3 gives "abc…".
  if (kept.size() < text.size()) kept += "…";
  return kept;
}

std::string truncate_to_bytes(std::string_view text, std::size_t max_bytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + utf8_step(text, end).length;
    if (next > max_bytes) break;
    end = next;
  }
  return std::string(text.substr(0, end));
}

}  // namespace quillon::text
