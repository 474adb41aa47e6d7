/*
 * Checks how UTF-8 text is validated, decoded, cut and counted, mostly with tables of byte strings
 * run through one function each. Invalid bytes are treated differently by each operation:
 * validation refuses them, lossy decoding replaces them, and cutting by characters keeps them and
 * counts them as characters.
 */
#include "core/text/utf8.h"

#include <string>

#include <gtest/gtest.h>

#include "core/text/truncate.h"

namespace quillon::text {
namespace {

struct Validity {
  std::string bytes;
  bool valid;
};

TEST(Utf8, ValidationFollowsRfc3629) {
  const Validity cases[] = {
      {"", true},
      {"plain ascii, longer than one word", true},
      {"Основной", true},
      {"\xF0\x9F\x98\x80", true},           // U+1F600
      {"\xF4\x8F\xBF\xBF", true},           // U+10FFFF
      {"\xEF\xBF\xBD", true},               // U+FFFD
      {"\xC3\x28", false},                  // lead without continuation
      {"\xC0\x80", false},                  // overlong NUL
      {"\xE0\x80\xAF", false},              // overlong slash
      {"\xED\xA0\x80", false},              // surrogate D800
      {"\xF4\x90\x80\x80", false},          // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\x80", false},                      // lone continuation
      {"abcdefgh\xFF", false},              // after a whole ASCII word
      {"\xE2\x82", false},                  // cut at the end
  };
  // PrintToString escapes the bytes, so a failing invalid text stays readable in the report.
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

struct Lossy {
  std::string bytes;
  std::string decoded;
};

// F0 9F 98 is a proper start of a four-byte character, so the three bytes give one replacement. ED
// must be followed by 80 to 9F, so in ED A0 80 each byte is replaced by itself. Literals such as
// "\xFF" "b" are split because the hex escape would otherwise take the b as another digit.
TEST(Utf8, LossyDecodingReplacesEachMaximalInvalidSubpart) {
  const std::string r(replacement_character);
  const Lossy cases[] = {
      {"a\xFF" "b", "a" + r + "b"},
      {"x\xE2\x82", "x" + r},                    // a cut sequence is one replacement
      {"\xF0\x9F\x98" "a", r + "a"},
      {"\xED\xA0\x80", r + r + r},               // a surrogate is no prefix of anything valid
      {"\xC0\xAF", r + r},
      {"\xE2\x82\xAC\xE2\x82", "\xE2\x82\xAC" + r},
      {"Основной €", "Основной €"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_lossy(c.bytes), c.decoded) << testing::PrintToString(c.bytes);
}

TEST(Truncate, CutsOnCharacterBoundaries) {
  EXPECT_EQ(truncate_chars("абв", 2), "аб");
  EXPECT_EQ(truncate_chars("абв", 2).size(), 4u);
  EXPECT_EQ(truncate_chars("аб", 5), "аб");
  EXPECT_EQ(truncate_chars("аб", 0), "");
  EXPECT_EQ(truncate_chars("a\xFF" "bc", 3), "a\xFF" "b");

  // The limit here is in bytes: five bytes would split the third two-byte letter, so four are
  // kept. With a€b, the euro sign ends at byte four, so a limit of three leaves just the a.
  EXPECT_EQ(truncate_to_bytes("абв", 5), "аб");
  EXPECT_EQ(truncate_to_bytes("a€b", 3), "a");
  EXPECT_EQ(truncate_to_bytes("a€b", 4), "a€");
  EXPECT_EQ(truncate_to_bytes("abc", 10), "abc");
  EXPECT_EQ(truncate_to_bytes("абв", 0), "");

  // The ellipsis comes on top of the limit: four letters cut to three give four characters in all.
  EXPECT_EQ(truncate_with_ellipsis("абв", 3), "абв");
  EXPECT_EQ(truncate_with_ellipsis("абвг", 3), "абв…");
  EXPECT_EQ(truncate_with_ellipsis("", 0), "");
  EXPECT_EQ(truncate_with_ellipsis("a", 0), "…");
}

// Seven letters, a blank and the four-byte heart make nine.
TEST(CharCount, CountsScalarValuesAndEachInvalidPartOnce) {
  EXPECT_EQ(char_count(""), 0u);
  EXPECT_EQ(char_count("Спасибо 💚"), 9u);
  EXPECT_EQ(char_count("a\xFF" "b"), 3u);
}

}  // namespace
}  // namespace quillon::text
