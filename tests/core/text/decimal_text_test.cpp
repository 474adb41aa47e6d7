// The decimal form of a real number without its sign, which statement cells and the marketplace's
// lenient numbers both check, and a number as the merchant reads it, with the decimal comma.

#include "core/text/decimal_text.h"

#include <gtest/gtest.h>

#include <string>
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

TEST(DecimalComma, WritesTheDigitsAskedWithACommaAndNoMinusBeforeZero) {
  const struct {
    double value;
    int digits;
    std::string text;
  } cases[] = {
      {12.34, 1, "12,3"}, {12.0, 1, "12,0"}, {0.456, 2, "0,46"}, {-2.5, 1, "-2,5"}, {-0.04, 1, "0,0"},
      {-0.0, 2, "0,00"},  {1234.4, 0, "1234"}, {-0.4, 0, "0"},   {3.0, 2, "3,00"},
  };
  for (const auto& c : cases) EXPECT_EQ(decimal_comma(c.value, c.digits), c.text) << c.value;
}

}  // namespace
}  // namespace quillon::text
