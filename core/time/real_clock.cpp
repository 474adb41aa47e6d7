/*
 * Reads the system's clocks and sleeps for real, with a scale fixed at construction. Wall time and
 * monotonic_now run unscaled; pauses and scaled_monotonic_now follow the scale.
 */
#include "core/time/real_clock.h"

#include <cstdlib>
#include <thread>

#include "core/time/time_scale.h"

namespace quillon::time {

RealClock::RealClock()
    : scale_(time_scale_from(std::getenv(time_scale_variable))), origin_(std::chrono::steady_clock::now()) {}

Now RealClock::now() {
  const UtcInstant utc = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
  return Now{utc, local_offset_at(utc)};
}

MonotonicInstant RealClock::monotonic_now() { return std::chrono::steady_clock::now(); }

MonotonicInstant RealClock::scaled_monotonic_now() {
  const auto elapsed = std::chrono::steady_clock::now() - origin_;
  // Undoes the scale of the pauses: at 0.1 a pause of 10 s sleeps 1 s, and that second counts as
  // 10 s here.
  return origin_ + scaled_duration(elapsed, 1.0 / scale_);
}

void RealClock::pause(std::chrono::nanoseconds duration) { std::this_thread::sleep_for(scaled(duration)); }

PauseEnd RealClock::pause(std::chrono::nanoseconds duration, const CancelFlag& cancel) {
  // The flag is tested before any waiting, so a set flag gives `cancelled` even for a pause of
  // zero.
  return cancel.wait_for(scaled(duration)) ? PauseEnd::cancelled : PauseEnd::elapsed;
}

std::chrono::nanoseconds RealClock::scaled(std::chrono::nanoseconds duration) const {
  return scaled_duration(duration, scale_);
}

}  // namespace quillon::time
