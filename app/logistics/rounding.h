#pragma once
// The rounding of every logistics figure: to `decimals` places, halves away from zero, always from
// the unrounded value.

#include <cmath>

namespace quillon::logistics {

inline double round_to(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

}  // namespace quillon::logistics
