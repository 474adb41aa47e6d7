#pragma once
// The command `get_sync_gaps`: the days up to local yesterday that no successful dated
// synchronisation covers, counted from the first covered day on, as runs of consecutive days. Only
// 'success' rows of `sync_log` with both dates count (a 'partial' run lost something, so its days
// stay to fetch); a pair that does not parse, or whose last day lies before its first, covers
// nothing. It fetches nothing and writes nothing.

#include <expected>
#include <string>
#include <vector>

#include "app/records/sync_gaps.h"
#include "app/state/app_state.h"
#include "core/time/calendar_day.h"

namespace quillon::app {

// Failure: "Ошибка чтения sync_log: <database error>".
std::expected<SyncGaps, std::string> get_sync_gaps(AppState& state);

// The gaps of `covered` (the counted rows' pairs) as seen on `today`.
SyncGaps compute_sync_gaps(const std::vector<DayRange>& covered, time::CalendarDay today);

}  // namespace quillon::app
