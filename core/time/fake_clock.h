#pragma once
// The clock of unit tests: time stands still until a test advances it or the code under test
// pauses; a pause returns at once and moves both clocks forward by its length.

#include <mutex>
#include <vector>

#include "core/time/clock.h"

namespace quillon::time {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(UtcInstant start, std::chrono::seconds local_offset = {});

  Now now() override;
  MonotonicInstant monotonic_now() override;
  void pause(std::chrono::nanoseconds duration) override;
  // A set flag ends the pause at once without moving time; otherwise the whole pause passes.
  PauseEnd pause(std::chrono::nanoseconds duration, const CancelFlag& cancel) override;

  // Moves the wall clock and the monotonic clock forward.
  void advance(std::chrono::nanoseconds duration);
  void set_local_offset(std::chrono::seconds offset);
  // Every pause asked for so far, cancelled ones included, in order.
  std::vector<std::chrono::nanoseconds> pauses() const;

 private:
  // Callers hold mutex_.
  void move_forward(std::chrono::nanoseconds duration);

  mutable std::mutex mutex_;
  UtcInstant utc_;
  std::chrono::nanoseconds monotonic_{0};
  std::chrono::seconds local_offset_;
  std::vector<std::chrono::nanoseconds> pauses_;
};

}  // namespace quillon::time
