#include "market/http/rate_limiter.h"

namespace quillon::market {

bool RateLimiter::take_slot(const time::CancelFlag* stop) {
  auto& clock = time::active_clock();
  // Taken before the lock is asked for, so the list is in lock order.
  const time::MonotonicInstant now = clock.scaled_monotonic_now();
  std::chrono::nanoseconds wait{0};
  {
    const std::lock_guard lock{mutex_};
    // A time recorded after `now` (by a request that got the lock first) has age zero.
    const auto age = [now](time::MonotonicInstant recorded) {
      return recorded > now ? std::chrono::nanoseconds{0} : now - recorded;
    };
    std::erase_if(requests_, [&](time::MonotonicInstant recorded) { return age(recorded) >= window; });
    if (requests_.size() >= max_requests) wait = window - age(requests_.front());
    if (wait <= std::chrono::nanoseconds{0}) {
      requests_.push_back(now);
      return true;
    }
  }
  if (stop != nullptr) {
    if (clock.pause(wait, *stop) == time::PauseEnd::cancelled) return false;
  } else {
    clock.pause(wait);
  }
  const std::lock_guard lock{mutex_};
  requests_.push_back(clock.scaled_monotonic_now());
  return true;
}

std::vector<time::MonotonicInstant> RateLimiter::recorded() const {
  const std::lock_guard lock{mutex_};
  return {requests_.begin(), requests_.end()};
}

}  // namespace quillon::market
