#include "core/time/clock.h"

#include <atomic>

#include "core/time/real_clock.h"

namespace quillon::time {
namespace {

std::atomic<Clock*> replacement_clock{nullptr};

}  // namespace

Clock& active_clock() {
  if (Clock* replacement = replacement_clock.load()) return *replacement;
  // Built on first use, so QUILLON_TIME_SCALE is read (and a bad value reported) once.
  static RealClock real;
  return real;
}

ScopedClock::ScopedClock(Clock& replacement) : previous_(replacement_clock.exchange(&replacement)) {}

ScopedClock::~ScopedClock() { replacement_clock.store(previous_); }

}  // namespace quillon::time
