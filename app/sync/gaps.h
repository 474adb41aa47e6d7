#pragma once
// The command `get_sync_gaps`: the days up to local yesterday that no successful dated
// synchronisation covers, counted from the first covered day on, or from the first day any dated
// run asked for when that is earlier (a vault's first run cut short, failed or cancelled asked for
// its days as much as a later one), as runs of consecutive days. Only 'success' rows of `sync_log`
// with both dates cover (a 'partial' run lost something, so its days stay to fetch); a pair that
// does not parse, or whose last day lies before its first, covers nothing and asks for nothing.
// What the passes still owe (pass_days.h) is missing as well, covered or not, before the first
// covered day or before any day is covered at all, each as a run of its own, so that the catch-up
// fetches it as a single day, which runs the pass: every day the compliance pass owes, and one day
// the reputation pass owes, since one run of it settles them all (a day that owes the compliance
// pass too, else one not covered, else the first). The days the compliance pass owes, and those
// whose penalties and deductions were had, are named as well, for the pages that show them. It
// fetches nothing and writes nothing; it is a cold start only when nothing is covered and nothing
// is missing.

#include <expected>
#include <set>
#include <string>
#include <vector>

#include "app/records/sync_gaps.h"
#include "app/state/app_state.h"
#include "app/sync/pass_days.h"
#include "core/time/calendar_day.h"

namespace quillon::sync {

// Failure: "Ошибка чтения sync_log: <database error>".
std::expected<app::SyncGaps, std::string> get_sync_gaps(app::AppState& state);

// The gaps of `covered` (the successful rows' pairs), counted from the first day of those or of
// `unsynced` (the other dated rows' pairs), and of the days passes owe, as seen on `today`.
app::SyncGaps compute_sync_gaps(const std::vector<app::DayRange>& covered, time::CalendarDay today,
                                const OwedPassDays& owed = {}, const std::vector<app::DayRange>& unsynced = {});

}  // namespace quillon::sync
