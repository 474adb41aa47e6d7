/*
 * Draws 16 random bytes, fixes the version and variant bits, and writes them as lowercase hex.
 */
#include "platform/system/uuid_v4.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/system/random_bytes.h"

namespace quillon::platform {

std::string random_uuid_v4(UuidForm form) {
  std::array<std::byte, 16> bytes;
  fill_random_bytes(bytes);
  // The high half becomes 4, the version: 0xff turns into 0x4f.
  bytes[6] = (bytes[6] & std::byte{0x0f}) | std::byte{0x40};
  // The top two bits become 10, the variant: 0xff turns into 0xbf.
  bytes[8] = (bytes[8] & std::byte{0x3f}) | std::byte{0x80};
  constexpr std::string_view digits = "0123456789abcdef";
  std::string id;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (form == UuidForm::hyphenated && (i == 4 || i == 6 || i == 8 || i == 10)) id += '-';
    const auto value = std::to_integer<unsigned>(bytes[i]);
    id += digits[value >> 4];
    id += digits[value & 0x0f];
  }
  return id;
}

}  // namespace quillon::platform
