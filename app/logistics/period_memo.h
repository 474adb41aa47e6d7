#pragma once
// The last report a logistics command computed for a period, kept for the commands that ask for
// that period again while nothing is written: the overspend report and its heat map are asked for
// one period at once, and each page of the supply plan asks for the plan of its window. A report is
// kept with its period and the database's change stamp, read before its reads; it serves again only
// for that period while the stamp stays the same, so that a write of any row in between (a
// synchronisation, a recompute of the orders' districts, a new warehouse) reads the period again.
// A caller whose report is being computed waits for it rather than read it twice; a failed
// computation keeps nothing.

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/db/database.h"
#include "app/logistics/logistics_period.h"

namespace quillon::logistics {

template <class Report>
class PeriodMemo {
 public:
  using Kept = std::shared_ptr<const Report>;
  using Compute = std::function<std::expected<Report, std::string>()>;

  // The report of `period`: the one kept, or what `compute` answers (kept when it succeeds).
  std::expected<Kept, std::string> report(db::Database& database, const LogisticsPeriod& period,
                                          const Compute& compute) {
    std::lock_guard lock(mutex_);
    const auto stamp = database.change_stamp();
    if (stamp && kept_ && kept_->stamp == *stamp && kept_->from == period.from && kept_->to == period.to) {
      return kept_->report;
    }
    kept_.reset();
    auto computed = compute();
    if (!computed) return std::unexpected(std::move(computed.error()));
    auto report = std::make_shared<const Report>(std::move(*computed));
    // Without a stamp nothing could tell the report stale: it is answered, not kept.
    if (stamp) kept_ = Entry{period.from, period.to, *stamp, report};
    return report;
  }

 private:
  struct Entry {
    std::string from;
    std::string to;
    db::Database::ChangeStamp stamp;
    Kept report;
  };

  std::mutex mutex_;  // held through a computation, so that a second caller waits for its report
  std::optional<Entry> kept_;
};

}  // namespace quillon::logistics
