/*
 * Keeps a run's passes in two lists, owed and had, and rewrites the sync-log row after each
 * change. open() fills the first list and had() moves a pass to the second; a default-made record
 * has no database and empty lists, so it does neither.
 */
#include "app/sync/range/pass_record.h"

#include <string>
#include <utility>
#include <vector>

#include "app/sync/store/sync_log.h"

namespace quillon::sync {
namespace {

bool take_out(std::vector<std::string>& passes, std::string_view pass) {
  return std::erase_if(passes, [&](const std::string& name) { return name == pass; }) > 0;
}

}  // namespace

RunPassRecord RunPassRecord::open(db::Database& database, std::int64_t sync_log_id, time::CalendarDay day,
                                  const SyncRangeOptions& options) {
  RunPassRecord record;
  record.database_ = &database;
  record.row_ = sync_log_id;
  const OwedPassDays owed = read_owed_pass_days(database).value_or(OwedPassDays{});
  for (const auto& [pass, asked] : {std::pair{pass_compliance, options.load_compliance},
                                    std::pair{pass_reputation, options.load_reputation}}) {
    if (asked || owed.of(pass).contains(day)) record.outcomes_.owed.emplace_back(pass);
  }
  if (!record.outcomes_.empty()) record.write();
  return record;
}

bool RunPassRecord::wants(std::string_view pass) const {
  // Stays true after had(): it tells what the run was to do, not what remains.
  return outcomes_.owes(pass) || outcomes_.has(pass);
}

void RunPassRecord::had(std::string_view pass) {
  // A pass that is not owed, or was already moved, causes no second entry and no write.
  if (!take_out(outcomes_.owed, pass)) return;
  outcomes_.had.emplace_back(pass);
  write();
}

void RunPassRecord::write() const {
  if (database_ == nullptr) return;
  (void)record_sync_passes(*database_, row_, passes_text(outcomes_));
}

}  // namespace quillon::sync
