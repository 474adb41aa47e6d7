/*
 * Answers a repeated request for a period from one kept report, and calls `compute` when the
 * period or the change stamp differs.
 */
#include "app/logistics/overspend_memo.h"

#include <utility>

#include "app/state/app_state.h"

namespace quillon::logistics {

std::expected<LogisticsOverspendReport, std::string> OverspendMemo::report(db::Database& database,
                                                                           const LogisticsPeriod& period,
                                                                           const Compute& compute) {
  // The mutex is not recursive: `compute` runs under it and must not call `report` on the same
  // memo.
  std::lock_guard lock(mutex_);
  const auto stamp = database.change_stamp();
  if (stamp && kept_ && kept_->stamp == *stamp && kept_->from == period.from && kept_->to == period.to) {
    return kept_->report;
  }
  // Emptied first, so that a `compute` that throws leaves no old report behind.
  kept_.reset();
  auto computed = compute();
  // Without a stamp nothing could tell the report stale: it is answered, not kept.
  if (computed && stamp) kept_ = Kept{period.from, period.to, *stamp, *computed};
  return computed;
}

std::shared_ptr<OverspendMemo> new_overspend_memo() { return std::make_shared<OverspendMemo>(); }

}  // namespace quillon::logistics
