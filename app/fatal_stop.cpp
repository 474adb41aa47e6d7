/*
 * Prints a last message and ends the process without cleanup.
 */
#include "app/fatal_stop.h"

#include <cstdio>
#include <cstdlib>

namespace quillon {

void fatal_stop(std::string_view message, int exit_code) {
  // The view need not be null-terminated, so its length bounds the output.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stdout);
  std::fflush(stderr);
  // _Exit need not flush the streams, hence the explicit flushes before it.
  std::_Exit(exit_code);
}

}  // namespace quillon
