// Lower-casing for matching: Cyrillic, Ё, Latin and other scripts through the full Unicode mapping,
// with nothing else normalised; and the trimmed form in which texts are compared whole.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "core/text/lower_case.h"
#include "core/text/unicode_case.h"

namespace quillon::text {
namespace {

// The longer results matter as much as the letters: İ (two bytes) becomes i plus a combining dot
// (three bytes). Σ at the end of a word becomes ς, elsewhere σ. The explicit length on the text
// with a NUL inside keeps it whole, since a bare literal would end at the NUL.
TEST(LowerCase, TakesEveryLetterToItsSmallFormAndKeepsTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"АРЕНДА склада", "аренда склада"},
      {"ЁЛКА Ёж", "ёлка ёж"},
      {"ООО «Ромашка» WB", "ооо «ромашка» wb"},
      {"  Straße ÀÉ\t", "  straße àé\t"},
      {"ΣΑΣ İ", "σας i\u0307"},
      {"", ""},
      {std::string("А\xff\xd0Б", 5), std::string("а\xff\xd0б", 5)},
      {std::string("Я\0Я", 5), std::string("я\0я", 5)},
  };
  for (const auto& [text, lowered] : cases) EXPECT_EQ(lower_case(text), lowered) << text;
  // Ё and Е stay different letters, so a match for one does not find the other.
  EXPECT_NE(lower_case("ЁЛКА"), lower_case("ЕЛКА"));
}

// The UTF-8 bytes of one code point of the Basic Multilingual Plane.
std::string utf8_of(char32_t code_point) {
  if (code_point < 0x80) return std::string(1, static_cast<char>(code_point));
  // Two bytes: U+0416 gives 0xC0 | 0x10 = D0 and 0x80 | 0x16 = 96.
  if (code_point < 0x800) {
    return {static_cast<char>(0xC0 | code_point >> 6), static_cast<char>(0x80 | (code_point & 0x3F))};
  }
  // Three bytes: U+20AC gives E2 82 AC. The caller must leave out surrogates, which are not
  // checked here.
  return {static_cast<char>(0xE0 | code_point >> 12), static_cast<char>(0x80 | (code_point >> 6 & 0x3F)),
          static_cast<char>(0x80 | (code_point & 0x3F))};
}

TEST(LowerCase, EveryCharacterOfTheBasicPlaneComesOutAsTheFullMappingGivesIt) {
  for (char32_t code_point = 0; code_point <= 0xFFFF; ++code_point) {
    // Surrogates have no valid UTF-8 form.
    if (code_point >= 0xD800 && code_point <= 0xDFFF) continue;
    // Between two capitals, as in a word, and alone.
    const std::string word = "Д" + utf8_of(code_point) + "W";
    // full_lower_case is the reference, so this proves agreement between the two functions, while
    // the literal tables pin the mapping itself.
    ASSERT_EQ(lower_case(word), full_lower_case(word)) << static_cast<std::uint32_t>(code_point);
    ASSERT_EQ(lower_case(utf8_of(code_point)), full_lower_case(utf8_of(code_point)))
        << static_cast<std::uint32_t>(code_point);
  }
}

TEST(LowerCase, MixedTextsMatchTheFullMappingAroundTheInvalidBytes) {
  const std::string cases[] = {
      "ОТЗЫВ — «ОК» 💚 ÀÉ İ Ѣ ΣΑΣ",
      "Шов РАЗОШЁЛСЯ… ĲSSEL",
      "ΟΔΟΣ. ΟΔΟΣ",
      "EMOJI 💚 Σ",
      "Ω\u2126 K\u212A",
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(lower_case(text), full_lower_case(text)) << text;
    const std::string broken = text + "\xff" + text;
    // The invalid byte must still end a word: the first text closes with Σ, which stays ς although
    // a letter follows the byte.
    EXPECT_EQ(lower_case(broken), full_lower_case(text) + "\xff" + full_lower_case(text)) << text;
  }
}

// U+200B is not white space in Unicode, so it survives, and so do blanks inside the text.
TEST(LowerCase, TheTrimmedFormDropsWhiteSpaceAtBothEndsOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {" НЕТ ", "нет"},
      {"\u00A0\u3000Минусов  Нет\t\n", "минусов  нет"},
      {"\u200BOK", "\u200Bok"},
      {" \t ", ""},
      {"", ""},
  };
  for (const auto& [text, normalised] : cases) EXPECT_EQ(trimmed_lower_case(text), normalised) << text;
}

}  // namespace
}  // namespace quillon::text
