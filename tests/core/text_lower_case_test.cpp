// Lower-casing for matching: Cyrillic, Ё, Latin and other scripts through the full Unicode mapping,
// with nothing else normalised; and the trimmed form in which texts are compared whole.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/text/lower_case.h"

namespace quillon::text {
namespace {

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
  EXPECT_NE(lower_case("ЁЛКА"), lower_case("ЕЛКА"));
}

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
