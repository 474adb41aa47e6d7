#pragma once
// The days that the optional passes of the interval synchronisation (compliance «Дозорник»,
// reputation «Вестовик») still owe. Each single-day run keeps in its `sync_log` row what it asked of
// its passes and what came of it (PassOutcomes); a pass owes the day from the run that owed it on,
// whatever that run's status, until a later run had it: the compliance pass that same day, since
// its records are asked for by the day; the reputation pass any day, since it loads every
// unanswered review and question and the answered ones of the last 30 days whatever day it runs
// for. Such a day stays a gap (for the reputation pass, one of its days stands for all: gaps.h),
// and a single-day run of it runs the pass it owes. A compliance refresh of a period
// (compliance_refresh.h) has each of its days, as that day's own run would; the days whose
// compliance some run had and no later run owes are the fetched ones.

#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/sync/store/sync_log.h"
#include "core/json/fwd.h"
#include "core/sqlite/error.h"
#include "core/time/calendar_day.h"

namespace quillon::sync {

inline constexpr std::string_view pass_compliance = "compliance";
inline constexpr std::string_view pass_reputation = "reputation";

// One run's passes: those asked for its day and not had (yet), and those that had it. A pass the
// run did not ask for is in neither. `through`, when set, is the last day the outcomes stand for,
// from the row's day on: a compliance refresh of a period has each of its days.
struct PassOutcomes {
  std::vector<std::string> owed;
  std::vector<std::string> had;
  std::optional<std::string> through;

  bool empty() const { return owed.empty() && had.empty(); }
  bool owes(std::string_view pass) const;
  bool has(std::string_view pass) const;
  static const json::RecordTable& json_table();
};

// The `passes` text of a run's row: "" for none, else the record's JSON.
std::string passes_text(const PassOutcomes& outcomes);

struct OwedPassDays {
  std::set<time::CalendarDay> compliance;
  std::set<time::CalendarDay> reputation;
  // The days whose penalties and deductions a run had, and no later run owes: those the compliance
  // tab may vouch for.
  std::set<time::CalendarDay> compliance_fetched;

  const std::set<time::CalendarDay>& of(std::string_view pass) const;
};

// By the logged runs in the order they started; a row whose day or passes do not read is skipped.
OwedPassDays owed_pass_days(const std::vector<LoggedPasses>& runs);

std::expected<OwedPassDays, sqlite::Error> read_owed_pass_days(db::Database& database);

// Notes in the sync log that a compliance refresh had every day from `first` to `last`: a closed
// row of its own (sync_log.h), started at `started_at`.
std::expected<void, sqlite::Error> log_compliance_refresh(db::Database& database, std::string_view started_at,
                                                          time::CalendarDay first, time::CalendarDay last);

}  // namespace quillon::sync
