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
