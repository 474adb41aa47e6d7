#pragma once
// The sliding window of one host client: at most 60 requests in any 60 seconds, on the clock's
// scaled monotonic time, so that a shrunk pause counts as the whole wait.

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "core/time/clock.h"

namespace quillon::market {

class RateLimiter {
 public:
  static constexpr std::chrono::seconds window{60};
  static constexpr std::uint32_t max_requests = 60;

  // Waits until the window has room (through the active clock) and records the request's time. The
  // lock is never held across the wait; a request that waited goes out without looking again. A
  // set `stop` ends the wait: false, and nothing is recorded.
  bool take_slot(const time::CancelFlag* stop = nullptr);

  // The recorded send times, in the order they were recorded.
  std::vector<time::MonotonicInstant> recorded() const;

 private:
  mutable std::mutex mutex_;
  std::deque<time::MonotonicInstant> requests_;
};

}  // namespace quillon::market
