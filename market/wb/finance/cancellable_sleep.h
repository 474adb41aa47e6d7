#pragma once
// The pause between the requests of long downloads: one-second steps of the active clock, the flag
// tested before each, so that a cancellation is seen within a second (or at once under a scaled
// clock, whose steps shrink with every other pause).

#include <cstdint>

#include "core/time/cancel_flag.h"

namespace quillon::market {

// Sleeps `seconds` one-second steps, returning before a step once `cancel` is set. `cancel` may be
// null (never set). The caller tests the flag itself afterwards.
void cancellable_sleep(const time::CancelFlag* cancel, std::uint64_t seconds);

inline bool is_cancelled(const time::CancelFlag* cancel) { return cancel != nullptr && cancel->is_set(); }

}  // namespace quillon::market
