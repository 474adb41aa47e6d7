#pragma once
// A stretch of days that a fetch made of many requests (the finance report in chunks, the
// advertising statistics in chunks) did not get, with the failure that lost it: such a fetch goes on
// past a failed request, so its caller learns only from these what it lacks.

#include "core/time/calendar_day.h"
#include "market/errors/marketplace_error.h"

namespace quillon::market {

struct FailedSpan {
  time::CalendarDay first_day;
  time::CalendarDay last_day;
  MarketplaceError error;
};

}  // namespace quillon::market
