#pragma once
// The second stretch of an interval synchronisation: the advertising statistics of the whole range
// (kept in the raw store chunk by chunk, written to `campaign_stats`), then the day loop (each day's
// sales funnel and stocks report fetched together, both answers kept, the day's stock and
// analytics rows written, its normalized metrics collected) and one write of all collected metrics.
// A stock product or an analytics row without its product id gets no row; the day's warning counts
// them.
//
// The raw-store puts run under one hold of the Database lock each (all advertising chunks, the two
// puts of a day); no lock is held across a request or a pause. A cancel stops the loop before the
// next day; what was collected is still written. A failed chunk or day request (a warning line) and
// a failed write go to the run's losses; the day's line names what the day lost. A refused token
// skips the day loop when advertising met it, or stops the loop after that day. A token found to
// lack the advertising category asks no advertising; one found to lack the funnel's and stocks'
// category stops the loop after that day.

#include <expected>
#include <string>

#include "app/sync/range/range_run.h"

namespace quillon::sync {

// Fails only when the collected metrics cannot be written: "Ошибка записи NormalizedMetrics: ...".
std::expected<void, std::string> sync_advert_and_days(RangeRun& run);

}  // namespace quillon::sync
