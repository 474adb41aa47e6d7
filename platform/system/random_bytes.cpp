/*
 * Fills a buffer from OpenSSL's generator; any answer but 1 ends the process, so callers never see
 * an unfilled buffer.
 */
#include "platform/system/random_bytes.h"

#include <cstdio>
#include <cstdlib>

#include <openssl/rand.h>

namespace quillon::platform {

void fill_random_bytes(std::span<std::byte> out) {
  if (out.empty()) return;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(out.size())) != 1) {
    std::fputs("The system's random generator failed\n", stderr);
    std::abort();
  }
}

}  // namespace quillon::platform
