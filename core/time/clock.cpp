#include "core/time/clock.h"

#include <atomic>

#include "core/time/real_clock.h"

namespace quillon::time {
namespace {

std::atomic<Clock*> replacement_clock{nullptr};
std::atomic<std::uint64_t> clock_epoch{0};

}  // namespace

Clock& active_clock() {
  if (Clock* replacement = replacement_clock.load()) return *replacement;
  // Built on first use, so QUILLON_TIME_SCALE is read (and a bad value reported) once.
  static RealClock real;
  return real;
}

std::uint64_t active_clock_epoch() { return clock_epoch.load(); }

ScopedClock::ScopedClock(Clock& replacement) : previous_(replacement_clock.exchange(&replacement)) { ++clock_epoch; }

ScopedClock::~ScopedClock() {
  replacement_clock.store(previous_);
  ++clock_epoch;
}

}  // namespace quillon::time
