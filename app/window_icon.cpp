#include "app/window_icon.h"

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

constexpr std::uint32_t kSize = 256;

// A badge in the interface's primary colour with a white ring, drawn rather than shipped as a file.
struct Pixel {
  std::uint8_t r, g, b, a;
};

Pixel icon_pixel(double x, double y) {
  constexpr double kCorner = 48.0;
  const double cx = std::clamp(x, kCorner, kSize - kCorner);
  const double cy = std::clamp(y, kCorner, kSize - kCorner);
  if (std::hypot(x - cx, y - cy) > kCorner) return {0, 0, 0, 0};
  const double ring = std::hypot(x - kSize / 2.0, y - kSize / 2.0);
  if (ring > 62 && ring < 86) return {255, 255, 255, 255};
  return {0x08, 0x91, 0xb2, 255};
}

}  // namespace

WindowIcon draw_window_icon() {
  WindowIcon icon{kSize, kSize, {}};
  icon.rgba.reserve(kSize * kSize * 4);
  for (std::uint32_t row = 0; row < kSize; ++row) {
    for (std::uint32_t column = 0; column < kSize; ++column) {
      const Pixel pixel = icon_pixel(column + 0.5, row + 0.5);
      icon.rgba.insert(icon.rgba.end(), {pixel.r, pixel.g, pixel.b, pixel.a});
    }
  }
  return icon;
}

}  // namespace quillon
