// The decimal form of a real number without its sign, which statement cells and the marketplace's
// lenient numbers both check.

#include "core/text/decimal_text.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace quillon::text {
namespace {

TEST(UnsignedDecimal, TakesDigitsWithFractionAndExponentAndNothingElse) {
  const std::pair<std::string_view, bool> cases[] = {
      {"0", true},     {"12.5", true},  {"12.", true},   {".5", true},     {"1e5", true},  {"1.5E-3", true},
      {".5e+2", true}, {"", false},     {".", false},    {"e5", false},    {"1e", false},  {"1e+", false},
      {"+1", false},   {"-1", false},   {"1,5", false},  {"1 000", false}, {" 1", false}, {"1.2.3", false},
      {"1e5.0", false}, {"0x1A", false}, {"inf", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(is_unsigned_decimal(text), expected) << text;
}

}  // namespace
}  // namespace quillon::text
