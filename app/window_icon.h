#pragma once

#include <cstdint>
#include <vector>

namespace quillon {

struct WindowIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

// The 256 × 256 window icon.
WindowIcon draw_window_icon();

}  // namespace quillon
