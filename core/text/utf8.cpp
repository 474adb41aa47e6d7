/*
 * Splits byte strings into steps, and bases counting, lossy decoding and the slower path of
 * validation on them. The lead byte fixes the length of a sequence and the range of its second
 * byte; later bytes need only be continuation bytes. Loops that go on past invalid bytes advance
 * by the step's length, which is at least 1, so they still end.
 */
#include "core/text/utf8.h"

#include <cstdint>
#include <cstring>

namespace quillon::text {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The range the second byte of a sequence may take, which is where overlong forms, surrogates and
// values above U+10FFFF are excluded (RFC 3629, section 4).
struct Lead {
  std::size_t length;
  unsigned char second_min;
  unsigned char second_max;
};

Lead lead_of(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  // Stands before the E1–EF test, which also matches ED and would let surrogates through: ED A0 80
  // would be U+D800.
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  return {0, 0, 0};
}

// True when the eight bytes at `p` are all ASCII.
bool ascii_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080ULL) == 0;
}

}  // namespace

Utf8Step utf8_step(std::string_view bytes, std::size_t at) {
  const auto first = static_cast<unsigned char>(bytes[at]);
  if (first < 0x80) return {1, true};
  const Lead lead = lead_of(first);
  if (lead.length == 0) return {1, false};
  std::size_t length = 1;
  for (; length < lead.length; ++length) {
    if (at + length >= bytes.size()) return {length, false};
    const auto byte = static_cast<unsigned char>(bytes[at + length]);
    const bool fits = length == 1 ? byte >= lead.second_min && byte <= lead.second_max
                                  : is_continuation(byte);
    // `length` counts the bytes accepted so far, without the one that failed: E2 82 41 gives 2,
    // and the next step starts at 41.
    if (!fits) return {length, false};
  }
  return {length, true};
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    // `at` stands on a character boundary, and eight ASCII bytes end on one too, so the jump
    // splits nothing.
    if (at + 8 <= bytes.size() && ascii_word(bytes.data() + at)) {
      at += 8;
      continue;
    }
    const std::size_t length = valid_utf8_length(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::size_t char_count(std::string_view bytes) {
  std::size_t count = 0;
  // A cut sequence such as E2 82 is one step and adds one, not two.
  for (std::size_t at = 0; at < bytes.size(); at += utf8_step(bytes, at).length) ++count;
  return count;
}

// Each call decodes on its own, so a character cut between two calls gives U+FFFD on both sides.
void append_lossy(std::string& out, std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t valid_end = at;
    while (valid_end < bytes.size()) {
      const Utf8Step step = utf8_step(bytes, valid_end);
      if (!step.valid) break;
      valid_end += step.length;
    }
    out.append(bytes.substr(at, valid_end - at));
    if (valid_end == bytes.size()) return;
    out.append(replacement_character);
    at = valid_end + utf8_step(bytes, valid_end).length;
  }
}

std::string decode_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  append_lossy(out, bytes);
  return out;
}

}  // namespace quillon::text
