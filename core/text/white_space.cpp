/*
 * Finds white space by decoding the character at a position and testing its code point. Trimming
 * walks inward from both ends and returns a view, which is good only while the text's storage
 * lives. Removal and collapsing share one forward pass that builds a new string and differ only in
 * what replaces a run.
 */
#include "core/text/white_space.h"

#include <cstddef>

#include "core/text/utf8.h"

namespace quillon::text {
namespace {

// The code point of the valid character `length` bytes long at `at`.
char32_t code_point_at(std::string_view bytes, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  // `length` must come from a valid step, since no byte is checked here. E2 80 A9 gives 0x2000 | 0
  // | 0x29 = 0x2029.
  switch (length) {
    case 1: return byte(0);
    case 2: return (char32_t{byte(0)} & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3: return (char32_t{byte(0)} & 0x0F) << 12 | (char32_t{byte(1)} & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
      return (char32_t{byte(0)} & 0x07) << 18 | (char32_t{byte(1)} & 0x3F) << 12 | (char32_t{byte(2)} & 0x3F) << 6 |
             (byte(3) & 0x3F);
  }
}

// The length of the white-space character at `at`, or 0 when none starts there.
std::size_t white_space_length(std::string_view bytes, std::size_t at) {
  const auto first = static_cast<unsigned char>(bytes[at]);
  if (first < 0x80) return is_white_space(first) ? 1 : 0;
  const Utf8Step step = utf8_step(bytes, at);
  return step.valid && is_white_space(code_point_at(bytes, at, step.length)) ? step.length : 0;
}

// The length of the white-space character that ends just before `end`, or 0.
std::size_t white_space_length_before(std::string_view bytes, std::size_t end) {
  // Three bytes are enough, as the longest white-space characters, such as U+3000, take three in
  // UTF-8.
  for (std::size_t length = 1; length <= 3 && length <= end; ++length) {
    const std::size_t at = end - length;
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: the character starts further left
    // The character must end exactly at `end`. In C2 A0 80 the lead is three bytes back but its
    // character is two long, so the stray 80 stops the trimming.
    return white_space_length(bytes, at) == length ? length : 0;
  }
  return 0;
}

// `text` with each run of white space replaced by `replacement`.
std::string replace_white_space_runs(std::string_view text, std::string_view replacement) {
  std::string kept;
  // Room for the whole result, as the replacements used are "" and " " and a run has at least one
  // byte.
  kept.reserve(text.size());
  bool in_run = false;
  std::size_t at = 0;
  while (at < text.size()) {
    if (const std::size_t length = white_space_length(text, at); length != 0) {
      // Only the first character of a run writes the replacement, so a blank, a tab and U+00A0 in
      // a row become one.
      if (!in_run) kept += replacement;
      in_run = true;
      at += length;
      continue;
    }
    in_run = false;
    const std::size_t length = utf8_step(text, at).length;
    kept.append(text, at, length);
    at += length;
  }
  return kept;
}

}  // namespace

bool is_white_space(char32_t code_point) {
  switch (code_point) {
    case 0x20: case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000:
      return true;
    default:
      return (code_point >= 0x09 && code_point <= 0x0D) || (code_point >= 0x2000 && code_point <= 0x200A);
  }
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t length = white_space_length(text, begin);
    if (length == 0) break;
    begin += length;
  }
  std::size_t end = text.size();
  // Going no further than `begin` gives an empty view for text that is all white space.
  while (end > begin) {
    const std::size_t length = white_space_length_before(text, end);
    if (length == 0) break;
    end -= length;
  }
  return text.substr(begin, end - begin);
}

std::string remove_white_space(std::string_view text) { return replace_white_space_runs(text, ""); }

std::string collapse_white_space(std::string_view text) { return replace_white_space_runs(text, " "); }

}  // namespace quillon::text
