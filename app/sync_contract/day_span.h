#pragma once
// The days a run or one of its sets covers: from `first` to `last`, both included.

#include "core/time/calendar_day.h"

namespace quillon::app {

struct DaySpan {
  time::CalendarDay first;
  time::CalendarDay last;

  bool operator==(const DaySpan&) const = default;
};

}  // namespace quillon::app
