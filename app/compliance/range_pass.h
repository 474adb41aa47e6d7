#pragma once
// The compliance pass of a single-day interval synchronisation: one compliance run for the whole
// day (the instants its midnight and the next one, UTC; both days the day itself) with the run's
// client and token, then the pass's own closing lines: the warning count and one "   ⚠ " line per
// warning, or the success line with the records fetched; and the "range_sync" alert event. Each
// download that failed goes to the run's losses as the day's «штрафы и удержания». The run's client
// ends its waits and fails its requests on a cancel as on the application's stop, so a cancel ends
// the pass at once and leaves the day owed.

#include "app/sync_contract/optional_passes.h"

namespace quillon::compliance {

void run_compliance_pass(const app::RangePassContext& context);

}  // namespace quillon::compliance
