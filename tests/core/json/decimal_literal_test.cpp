/*
 * Checks nearest_double at the edges: the sign of zero, digits missing on one side of the point,
 * and exponents that alone do not tell whether a value fits, as in 0.001e311, which is 1e308.
 */
#include "core/json/decimal_literal.h"

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

namespace quillon::json {
namespace {

TEST(JsonDecimalLiteral, GivesTheNearestDoubleOrNoneAboveTheRange) {
  const struct {
    std::string_view literal;
    std::optional<double> value;
  } cases[] = {
      {"12", 12.0},          {"-0", -0.0},      {"1.", 1.0},           {".5", 0.5},
      {"0.1e1", 1.0},        {"1e-400", 0.0},   {"-1e-400", -0.0},     {"0.000001e-320", 0.0},
      {"1e400", std::nullopt}, {"-1e309", std::nullopt}, {"100000e304", std::nullopt}, {"0.001e311", 1e308},
  };
  for (const auto& c : cases) {
    const auto value = nearest_double(c.literal);
    EXPECT_EQ(value, c.value) << c.literal;
    if (value && c.value) {
      // -0.0 equals 0.0, so the sign bit has to be compared separately.
      EXPECT_EQ(std::signbit(*value), std::signbit(*c.value)) << c.literal;
    }
  }
}

}  // namespace
}  // namespace quillon::json
