/*
 * Sleeps on the active core clock in one-second steps, so that a set flag ends a long wait early.
 */
#include "market/wb/finance/cancellable_sleep.h"

#include <chrono>

#include "core/time/clock.h"

namespace quillon::market {

void cancellable_sleep(const time::CancelFlag* cancel, std::uint64_t seconds) {
  using namespace std::chrono_literals;
  auto& clock = time::active_clock();
  for (std::uint64_t step = 0; step < seconds; ++step) {
    if (cancel == nullptr) {
      clock.pause(1s);
      continue;
    }
    // The return tells nothing of a cancelled wait; the caller must look at the flag itself.
    if (cancel->is_set()) return;
    clock.pause(1s, *cancel);
  }
}

}  // namespace quillon::market
