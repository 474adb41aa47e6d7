#pragma once
// The finance period of an interval synchronisation: the marketplace corrects a closed week's
// realization report as a whole, so a range that touches the last closed week (Monday to Sunday
// before this week) is widened to cover all of it; any other range is its own finance period.

#include "app/sync_contract/day_span.h"
#include "core/time/calendar_day.h"

namespace quillon::sync {

// `today` is the local date; on a Monday the last closed week ended yesterday.
app::DaySpan extend_finance_period(app::DaySpan range, time::CalendarDay today);

}  // namespace quillon::sync
