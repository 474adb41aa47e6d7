#pragma once
// The one clock and sleeper of the native code. Every "now", pause and timeout goes through
// `active_clock()`, so that unit tests can put a fake clock in its place (ScopedClock) and
// end-to-end runs can shrink the pauses (QUILLON_TIME_SCALE, see RealClock).

#include <chrono>
#include <cstdint>

#include "core/time/cancel_flag.h"
#include "core/time/instant.h"

namespace quillon::time {

// The current moment, with the local time zone's offset at that moment.
struct Now {
  UtcInstant utc;
  std::chrono::seconds local_offset{0};
};

using MonotonicInstant = std::chrono::steady_clock::time_point;

enum class PauseEnd { elapsed, cancelled };

class Clock {
 public:
  virtual ~Clock() = default;

  virtual Now now() = 0;
  // For measuring spans and deadlines; unaffected by changes of the wall clock.
  virtual MonotonicInstant monotonic_now() = 0;
  // The monotonic time on the scale of the pauses: a pause of d moves it on by d, also under a
  // time scale. Waits computed from it (rate limits) keep their length when pauses shrink.
  virtual MonotonicInstant scaled_monotonic_now() { return monotonic_now(); }
  virtual void pause(std::chrono::nanoseconds duration) = 0;
  // Ends early, with `cancelled`, once `cancel` is set (at once when it is set already).
  virtual PauseEnd pause(std::chrono::nanoseconds duration, const CancelFlag& cancel) = 0;
};

// The clock in use: the process's real clock unless a ScopedClock has put another in its place.
Clock& active_clock();

// Changes whenever the active clock is replaced or restored: readings of the monotonic clocks taken
// under different epochs are of different clocks and cannot be compared (state kept across tests).
std::uint64_t active_clock_epoch();

// Puts `replacement` in place of the active clock for the lifetime of this object.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& replacement);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

}  // namespace quillon::time
