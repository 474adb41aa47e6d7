/*
 * Checks how numbers turn into JSON text and back. format_float gives the shortest digits that
 * lead back to the same double, with .0 on whole values and an exponent for very large and very
 * small ones; format_float_plain uses neither. The last two tests go through read as well, first
 * with random bit patterns and then with literals beyond both ends of the range.
 */
#include "core/json/float_format.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "core/json/json.h"

namespace quillon::json {
namespace {

struct Layout {
  double value;
  const char* text;
};

TEST(FloatFormat, ShortestDigitsInThePlainOrScientificLayout) {
  // Neighbouring cases mark where the layout changes: 1e15 is written out and 1e16 is not, 0.00001
  // is written out and 0.000001 becomes 1e-6. NaN and the infinities have no JSON number form and
  // become null.
  const Layout cases[] = {
      {5.0, "5.0"},
      {12.5, "12.5"},
      {100.0, "100.0"},
      {1e15, "1000000000000000.0"},
      {1234567890123456.0, "1234567890123456.0"},
      {1e16, "1e16"},
      {0.5, "0.5"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {18446744073709551616.0, "1.8446744073709552e19"},
      {-4.5, "-4.5"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_float(c.value), c.text) << c.text;
}

TEST(FloatFormat, PlainFormHasNoExponentAndNoFractionWhenWhole) {
  const Layout cases[] = {
      {60.0, "60"},      {1.4, "1.4"},          {1.2684, "1.2684"},   {0.0, "0"},
      {-0.0, "-0"},      {0.000001, "0.000001"}, {1e16, "10000000000000000"}, {-2.5, "-2.5"},
      {0.1 + 0.2, "0.30000000000000004"},       {std::numeric_limits<double>::quiet_NaN(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_float_plain(c.value), c.text) << c.text;
}

TEST(FloatFormat, IntegersKeepTheirOwnForm) {
  EXPECT_EQ(write(std::int64_t{12}).value(), "12");
  EXPECT_EQ(write(std::numeric_limits<std::int64_t>::min()).value(), "-9223372036854775808");
  // This value has no exact double. Passed through one, it would round up to 2^64 and come out as
  // 1.8446744073709552e19.
  EXPECT_EQ(write(std::numeric_limits<std::uint64_t>::max()).value(), "18446744073709551615");
}

// Random bit patterns reach subnormals and extremes as well as ordinary values.
TEST(FloatFormat, EveryFiniteDoubleReadsBackBitIdentical) {
  // The fixed seed makes a failure repeat with the same values on the next run.
  std::mt19937_64 random(20240305);
  std::vector<double> values = {std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(),
                                std::nextafter(0.0, 1.0) * 3,
                                2.2250738585072009e-308,
                                9007199254740993.0,
                                0.1};
  while (values.size() < 20000) {
    const double value = std::bit_cast<double>(random());
    // Some patterns are NaN or an infinity, which would be written as null.
    if (std::isfinite(value)) values.push_back(value);
  }
  for (const double value : values) {
    const std::string text = format_float(value);
    const auto back = read<double>(text, Use::stored_data);
    ASSERT_TRUE(back.has_value()) << text << ": " << back.error().text();
    // Comparing bits also tells -0.0 from 0.0, which == does not.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(value)) << text;
  }
}

TEST(FloatFormat, ReadingBelowTheRangeGivesZeroAndAboveItFails) {
  EXPECT_EQ(read<double>("1e-400", Use::answer_text).value(), 0.0);
  // nearest_double keeps the minus of this literal, but read gives a plain zero.
  EXPECT_FALSE(std::signbit(read<double>("-1e-400", Use::answer_text).value()));
  // Zero digits stay zero however large the exponent is.
  EXPECT_EQ(read<double>("0e999999999999999999", Use::answer_text).value(), 0.0);
  const auto huge = read<double>("1e400", Use::answer_text);
  ASSERT_FALSE(huge.has_value());
  EXPECT_EQ(huge.error().message, "number out of range");
  EXPECT_FALSE(read<double>(std::string(400, '9'), Use::answer_text).has_value());
  // The 400 zeros put the digit at 1e-401 and the exponent lifts it to 1e-101, so neither part can
  // be judged without the other.
  EXPECT_EQ(read<double>("0." + std::string(400, '0') + "1e300", Use::answer_text).value(), 1e-101);
}

}  // namespace
}  // namespace quillon::json
