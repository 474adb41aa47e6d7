#pragma once
// At every start of a vault whose database opened, after its other once-per-vault steps: the sums
// kept of the metric rows (app/analytics/store/metric_sums/) are built where the vault has none —
// once, month by month, each month one transaction with the mark of how far the build came, so
// that a start cut short goes on after the last month it built — and, where it has them, checked
// against the rows: the months of the days whose number of rows differs from the sums' (rows
// written or deleted past them, by another program) are built again. Each month built prints a
// line on standard output. A failure leaves the sums not kept (the pages then read the rows) and
// the next start tries again.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/db/database.h"

namespace quillon::app {

struct MetricSumsStart {
  std::int64_t months_built = 0;
  std::int64_t months_total = 0;  // of the build, or of the mending
  std::vector<std::string> days_mended;  // the days whose counts differed
  std::optional<std::string> error;
};

// `checked` runs once sums that were kept have been compared with the rows, before any month is
// built again: on a year of rows the comparison takes a while, and the start times it apart.
MetricSumsStart keep_metric_sums_at_start(db::Database& database, const std::function<void()>& checked = {});

}  // namespace quillon::app
