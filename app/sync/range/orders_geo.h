#pragma once
// The orders geography of an interval run: every day of the range replaced from that day's own
// orders. A one-day range asks for that day's orders (flag 1). A longer one asks for every order
// changed since its first day (flag 0), which holds every order placed in the range, page after
// page from the last order's change time until an empty answer. Each day with orders keeps its
// own raw copy under that day, the answer a one-day request would have had, so that a rebuild
// from the raw store writes the same rows. An order without srid keeps its raw copy but gets no
// row; the run says how many and loses the range's geography for it. A failed request leaves
// `orders_geo` untouched; it and a failed write lose the range's geography (the run's losses).

#include "app/sync/range/range_run.h"

namespace quillon::app {

void refresh_orders_geo(RangeRun& run);

}  // namespace quillon::app
