#pragma once
// UTF-8 as RFC 3629 defines it: no overlong forms, no surrogates, nothing above U+10FFFF.

#include <cstddef>
#include <string>
#include <string_view>

namespace quillon::text {

// One step through a byte string: either one whole valid character, or the maximal invalid subpart
// that starts there (the bytes a lossy decoder replaces by a single U+FFFD).
struct Utf8Step {
  std::size_t length;  // at least 1 while bytes remain
  bool valid;
};

// The step at `at` (which must be inside `bytes`).
Utf8Step utf8_step(std::string_view bytes, std::size_t at);

// The length of the valid character at `at` (inside `bytes`), 0 when none starts there. The two-byte
// characters of Cyrillic text are told here, without a call.
inline std::size_t valid_utf8_length(std::string_view bytes, std::size_t at) {
  const auto first = static_cast<unsigned char>(bytes[at]);
  if (first < 0x80) return 1;
  if (first >= 0xC2 && first <= 0xDF && at + 1 < bytes.size() &&
      (static_cast<unsigned char>(bytes[at + 1]) & 0xC0) == 0x80) {
    return 2;
  }
  const Utf8Step step = utf8_step(bytes, at);
  return step.valid ? step.length : 0;
}

bool is_valid_utf8(std::string_view bytes);

// The number of characters (Unicode scalar values); a byte that starts no valid character counts as
// one.
std::size_t char_count(std::string_view bytes);

// U+FFFD as its three UTF-8 bytes.
inline constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Appends `bytes` to `out` with each maximal invalid subpart replaced by U+FFFD; valid text is
// appended byte for byte.
void append_lossy(std::string& out, std::string_view bytes);
std::string decode_lossy(std::string_view bytes);

}  // namespace quillon::text
