#pragma once
// The process's own memory figures, as the kernel keeps them in /proc/self/status.

#include <string_view>

namespace quillon::bench {

// The line `key` of /proc/self/status in MiB ("VmRSS" the resident size, "VmHWM" its peak); 0 when
// there is no such line.
double status_mib(std::string_view key);

}  // namespace quillon::bench
