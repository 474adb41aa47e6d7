/*
 * Looks up one kB figure in the kernel's status text and scales it to MiB.
 */
#include "bench/support/process_status.h"

#include <fstream>
#include <string>

namespace quillon::bench {

double status_mib(std::string_view key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The colon keeps a key from matching a longer name that begins with it.
    if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':') {
      return std::stod(line.substr(key.size() + 1)) / 1024.0;
    }
  }
  return 0;
}

}  // namespace quillon::bench
