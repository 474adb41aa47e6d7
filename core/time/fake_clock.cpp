/*
 * Keeps a wall time and a monotonic count that move together by the same amounts, and records the
 * pauses asked for. One mutex guards this state, so a pause in one thread moves the time that
 * other threads read from the same clock.
 */
#include "core/time/fake_clock.h"

namespace quillon::time {

FakeClock::FakeClock(UtcInstant start, std::chrono::seconds local_offset)
    : utc_(start), local_offset_(local_offset) {}

Now FakeClock::now() {
  const std::lock_guard lock{mutex_};
  return Now{utc_, local_offset_};
}

MonotonicInstant FakeClock::monotonic_now() {
  const std::lock_guard lock{mutex_};
  return MonotonicInstant{std::chrono::duration_cast<MonotonicInstant::duration>(monotonic_)};
}

void FakeClock::pause(std::chrono::nanoseconds duration) {
  const std::lock_guard lock{mutex_};
  pauses_.push_back(duration);
  move_forward(duration);
}

PauseEnd FakeClock::pause(std::chrono::nanoseconds duration, const CancelFlag& cancel) {
  if (cancel.is_set()) {
    const std::lock_guard lock{mutex_};
    pauses_.push_back(duration);
    return PauseEnd::cancelled;
  }
  // Called without mutex_ held: the other overload locks it, and one thread must not lock a
  // std::mutex twice.
  pause(duration);
  return PauseEnd::elapsed;
}

void FakeClock::advance(std::chrono::nanoseconds duration) {
  const std::lock_guard lock{mutex_};
  move_forward(duration);
}

void FakeClock::move_forward(std::chrono::nanoseconds duration) {
  utc_ += duration;
  monotonic_ += duration;
}

void FakeClock::set_local_offset(std::chrono::seconds offset) {
  const std::lock_guard lock{mutex_};
  local_offset_ = offset;
}

std::vector<std::chrono::nanoseconds> FakeClock::pauses() const {
  const std::lock_guard lock{mutex_};
  return pauses_;
}

}  // namespace quillon::time
