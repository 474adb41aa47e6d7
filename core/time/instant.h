#pragma once
// The one representation of a moment in the native code, and its calendar fields in a given zone.

#include <chrono>
#include <cstdint>

namespace quillon::time {

using UtcInstant = std::chrono::sys_time<std::chrono::nanoseconds>;

// A moment as read on a wall clock whose offset from UTC is known.
struct CivilTime {
  int year = 1970;
  unsigned month = 1;
  unsigned day = 1;
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
  std::uint32_t nanosecond = 0;
};

// The wall-clock fields of `t` at `offset` east of UTC (0 gives UTC).
CivilTime civil_time(UtcInstant t, std::chrono::seconds offset);

// The offset of the process's local time zone (TZ) from UTC at `t`.
std::chrono::seconds local_offset_at(UtcInstant t);

}  // namespace quillon::time
