// Full Unicode case mapping: lengths that change, letters beyond ASCII, the rest left alone.

#include "core/text/unicode_case.h"

#include <gtest/gtest.h>

namespace quillon::text {
namespace {

struct Mapping {
  std::string input;
  std::string mapped;
};

TEST(UnicodeCase, LowerCasesEveryCharacter) {
  const Mapping cases[] = {
      {"", ""},
      {"Маломерит ПО Размеру", "маломерит по размеру"},
      {"ÄÖÜ ẞ", "äöü ß"},
      {"İ", "i\u0307"},
      {"already lower 💚", "already lower 💚"},
  };
  for (const auto& c : cases) EXPECT_EQ(full_lower_case(c.input), c.mapped) << c.input;
}

TEST(UnicodeCase, UpperCasesOnlyTheFirstCharacter) {
  const Mapping cases[] = {
      {"", ""},
      {"анна", "Анна"},
      {"ßa", "SSa"},
      {" анна", " анна"},
      {"ёлка Ёж", "Ёлка Ёж"},
      {"{x}", "{x}"},
  };
  for (const auto& c : cases) EXPECT_EQ(upper_case_first(c.input), c.mapped) << c.input;
}

}  // namespace
}  // namespace quillon::text
