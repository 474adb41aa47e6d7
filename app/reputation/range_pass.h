#pragma once
// The reputation pass of a single-day interval synchronisation: one reputation run with the run's
// client and token, then the pass's own closing line (the warning count, or the success line with
// the notifications and the response queue's suggested and manual counts) and the "range_sync"
// alert event. Each request that failed goes to the run's losses as the day's «отзывы и вопросы».
// The run's client ends its waits and fails its requests on a cancel as on the application's stop,
// so a cancel ends the pass at once; the day matters for nothing else.

#include "app/sync_contract/optional_passes.h"

namespace quillon::reputation {

void run_reputation_pass(const app::RangePassContext& context);

}  // namespace quillon::reputation
