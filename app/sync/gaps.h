#pragma once
// The command `get_sync_gaps`: the days up to local yesterday that no successful dated
// synchronisation covers, counted from the first covered day on, as runs of consecutive days. Only
// 'success' rows of `sync_log` with both dates count (a 'partial' run lost something, so its days
// stay to fetch); a pair that does not parse, or whose last day lies before its first, covers
// nothing. A day that a pass still owes (pass_days.h) is missing as well, covered or not, and is a
// run of its own, so that the catch-up fetches it as a single day, which runs that pass. It
// fetches nothing and writes nothing.

#include <expected>
#include <set>
#include <string>
#include <vector>

#include "app/records/sync_gaps.h"
#include "app/state/app_state.h"
#include "core/time/calendar_day.h"

namespace quillon::app {

// Failure: "Ошибка чтения sync_log: <database error>".
std::expected<SyncGaps, std::string> get_sync_gaps(AppState& state);

// The gaps of `covered` (the counted rows' pairs) and of the days passes owe, as seen on `today`;
// without a covered day it is a cold start, whatever is owed.
SyncGaps compute_sync_gaps(const std::vector<DayRange>& covered, time::CalendarDay today,
                           const std::set<time::CalendarDay>& owed = {});

}  // namespace quillon::app
