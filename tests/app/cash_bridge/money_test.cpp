// The cash bridge's kopeck arithmetic: rounding half away from zero, saturation and the rouble text.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "app/cash_bridge/money.h"

namespace quillon::cash_bridge {
namespace {

// Pins the conversion from roubles to kopecks, the clamped sums and the display text, using the
// two ends of the 64-bit range as boundary inputs.
constexpr std::int64_t max64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t min64 = std::numeric_limits<std::int64_t>::min();

TEST(CashBridgeMoney, RoublesBecomeKopecksHalfAwayFromZeroAndSaturate) {
  // 1500.125 roubles are 150012.5 kopecks and round up to 150013; -0.005 rounds away from zero to
  // -1. NaN has no nearest limit to clamp to and gives 0.
  const struct {
    double roubles;
    std::int64_t kopecks;
  } cases[] = {
      {1000.01, 100001}, {0.005, 1},  {0.015, 2},   {-0.005, -1}, {1500.125, 150013},
      {1e300, max64},    {-1e300, min64}, {std::nan(""), 0}, {std::numeric_limits<double>::infinity(), max64},
  };
  for (const auto& c : cases) EXPECT_EQ(kopecks_from_rub(c.roubles), c.kopecks) << c.roubles;
}

TEST(CashBridgeMoney, SumsAndDifferencesStopAtTheLimits) {
  EXPECT_EQ(saturating_add(max64, 1), max64);
  EXPECT_EQ(saturating_add(min64, -1), min64);
  EXPECT_EQ(saturating_add(2, -5), -3);
  EXPECT_EQ(saturating_sub(min64, 1), min64);
  // Negating the minimum gives a value one above the maximum, so this difference has to clamp.
  EXPECT_EQ(saturating_sub(0, min64), max64);
  EXPECT_EQ(saturating_sub(5, 7), -2);
}

TEST(CashBridgeMoney, FormatRubWritesWholeRoublesInGroupsOfThree) {
  // Kopecks are cut off, not rounded: -150 shows as minus 1 rouble, and -99 shows as a plain 0
  // with no minus sign.
  const struct {
    std::int64_t kopecks;
    std::string text;
  } cases[] = {
      {123456789, "1\u00A0234\u00A0567 \u20BD"},
      {100000, "1\u00A0000 \u20BD"},
      {-150, "\u22121 \u20BD"},
      {-99, "0 \u20BD"},
      {99, "0 \u20BD"},
      {0, "0 \u20BD"},
      {min64, "\u221292\u00A0233\u00A0720\u00A0368\u00A0547\u00A0758 \u20BD"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_rub(c.kopecks), c.text) << c.kopecks;
}

}  // namespace
}  // namespace quillon::cash_bridge
