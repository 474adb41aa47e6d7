#pragma once
// The sums kept of the metric rows (app/analytics/store/metric_sums/) made whole once the vault is
// open, on a worker while the window is open (metric_sums_keeper.h), and run by hand in tests and
// benchmarks: built where the vault has none — month by month, each month one transaction with the
// mark of how far the build came, so that a build cut short goes on after the last month it built —
// and, where it has them, checked against the rows a day at a time: the months of the days whose
// rows differ from the sums in number or in their sum of values (rows written, changed or deleted
// past them, by another program) are built again.
//
// A write of metric rows while a build goes on leaves the build forgotten (rows_change.h): the
// build then starts again from the first month. Each month built prints a line on standard output
// and is told to `progress`; `stop` ends the work between two steps. A failure leaves the sums not
// kept (the pages then read the rows).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "core/time/cancel_flag.h"

namespace quillon::app {

struct MetricSumsStart {
  std::int64_t months_built = 0;
  std::int64_t months_total = 0;  // of the build, or of the mending
  std::vector<std::string> days_mended;  // the days whose rows differed
  std::optional<std::string> error;
  bool stopped = false;  // by `stop`, between two steps
};

// What the work has done: `phase` "checking" (days of `total`), "building" or "mending" (months).
using MetricSumsProgress = std::function<void(std::string_view phase, std::int64_t done, std::int64_t total)>;

MetricSumsStart keep_metric_sums_at_start(db::Database& database, const MetricSumsProgress& progress = {},
                                          const time::CancelFlag* stop = nullptr);

}  // namespace quillon::app
