// Lower-casing for matching: Cyrillic, Ё, Latin and other scripts, with nothing else normalised.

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
      {"", ""},
      {std::string("А\xff\xd0Б", 5), std::string("а\xff\xd0б", 5)},
  };
  for (const auto& [text, lowered] : cases) EXPECT_EQ(lower_case(text), lowered) << text;
  EXPECT_NE(lower_case("ЁЛКА"), lower_case("ЕЛКА"));
}

}  // namespace
}  // namespace quillon::text
