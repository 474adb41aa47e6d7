#pragma once
// What a single-day run of the interval synchronisation asks of its two passes and what came of
// it, written to the run's `sync_log` row as it goes (app/sync/pass_days.h). At the start every
// pass that the options ask for, or that the day still owes, is owed; a pass that ran and lost
// nothing, or that the token's categories exclude, has the day. A run that stops or is cancelled
// before a pass, or whose pass lost a request, leaves it owed: the run did not get what it asked
// for. A failed read of what the day owes owes nothing; a failed write leaves the row as it was.

#include <cstdint>
#include <string_view>

#include "app/sync/pass_days.h"
#include "app/sync/range/options.h"
#include "core/time/calendar_day.h"

namespace quillon::db {
class Database;
}  // namespace quillon::db

namespace quillon::sync {

class RunPassRecord {
 public:
  // A run of several days: it asks no pass and notes nothing.
  RunPassRecord() = default;
  static RunPassRecord open(db::Database& database, std::int64_t sync_log_id, time::CalendarDay day,
                            const SyncRangeOptions& options);

  bool wants(std::string_view pass) const;
  void had(std::string_view pass);

 private:
  void write() const;

  db::Database* database_ = nullptr;
  std::int64_t row_ = 0;
  PassOutcomes outcomes_;
};

}  // namespace quillon::sync
