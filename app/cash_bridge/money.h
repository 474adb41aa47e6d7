#pragma once
// Kopeck arithmetic of the cash bridge: every sum saturates at the 64-bit limits instead of
// overflowing, real amounts become kopecks by rounding half away from zero, and `format_rub`
// writes the whole-rouble text of the Russian messages.

#include <cstdint>
#include <string>

namespace quillon::cash_bridge {

// Half away from zero, saturating at the 64-bit limits; NaN gives 0.
std::int64_t round_to_int64(double value);

// Roubles × 100, rounded as above.
std::int64_t kopecks_from_rub(double roubles);

std::int64_t saturating_add(std::int64_t a, std::int64_t b);
std::int64_t saturating_sub(std::int64_t a, std::int64_t b);

// Whole roubles (remainder dropped toward zero), groups of three split by U+00A0, then " ₽";
// -100 kopecks or less carry U+2212 in front.
std::string format_rub(std::int64_t kopecks);

}  // namespace quillon::cash_bridge
