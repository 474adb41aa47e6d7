/*
 * Draws 16 bytes twice into zeroed arrays; a fill that wrote nothing would leave them equal and
 * fail.
 */
#include "platform/system/random_bytes.h"

#include <array>
#include <cstddef>

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

TEST(RandomBytes, TwoDrawsDiffer) {
  std::array<std::byte, 16> first{};
  std::array<std::byte, 16> second{};
  fill_random_bytes(first);
  fill_random_bytes(second);
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace quillon::platform
