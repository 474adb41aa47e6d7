#pragma once
// The last overspend report computed, which `get_money_overview` and `get_heatmap_rub` share: the
// logistics page asks both for one period at once, and the second is answered from the first's
// read. A report is kept with its period and the database's change stamp, read before its reads;
// it serves again only for that period while the stamp stays the same, so that a write of any row
// in between (a synchronisation, a recompute of the orders' districts, a new warehouse) reads the
// period again. A caller whose report is being computed waits for it rather than read it twice; a
// failed computation keeps nothing.

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/db/database.h"
#include "app/logistics/logistics_period.h"
#include "app/logistics/overspend.h"

namespace quillon::logistics {

class OverspendMemo {
 public:
  using Compute = std::function<std::expected<LogisticsOverspendReport, std::string>()>;

  // The report of `period`: the one kept, or what `compute` answers (kept when it succeeds).
  std::expected<LogisticsOverspendReport, std::string> report(db::Database& database, const LogisticsPeriod& period,
                                                              const Compute& compute);

 private:
  struct Kept {
    std::string from;
    std::string to;
    db::Database::ChangeStamp stamp;
    LogisticsOverspendReport report;
  };

  std::mutex mutex_;  // held through a computation, so that a second caller waits for its report
  std::optional<Kept> kept_;
};

}  // namespace quillon::logistics
