#pragma once
// The stamp inside snapshot ids and the temporary and backup names of restores and migrations:
// the current UTC time as "%Y%m%dT%H%M%S", so with a resolution of one second.

#include <string>

#include "core/time/clock.h"
#include "core/time/pattern.h"

namespace quillon::vault {

inline std::string file_stamp_now() {
  return time::format_pattern(time::active_clock().now().utc, time::file_stamp_form);
}

}  // namespace quillon::vault
