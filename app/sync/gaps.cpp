#include "app/sync/gaps.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>

#include "app/db/database.h"
#include "app/sync/pass_days.h"
#include "app/sync/store/sync_log.h"
#include "app/sync/texts.h"
#include "core/time/clock.h"

namespace quillon::sync {
namespace {

// The pair's days; none when either does not parse or the last lies before the first.
std::optional<std::pair<time::CalendarDay, time::CalendarDay>> days_of(const app::DayRange& pair) {
  const auto first = time::parse_day(pair.first);
  const auto last = time::parse_day(pair.second);
  if (!first || !last || *last < *first) return std::nullopt;
  return std::pair{*first, *last};
}

std::set<time::CalendarDay> covered_days(const std::vector<app::DayRange>& pairs) {
  std::set<time::CalendarDay> days;
  for (const app::DayRange& pair : pairs) {
    const auto span = days_of(pair);
    if (!span) continue;
    for (time::CalendarDay day = span->first; day <= span->second; day += std::chrono::days{1}) days.insert(day);
  }
  return days;
}

// The first day a run of `pairs` asked for.
std::optional<time::CalendarDay> first_asked(const std::vector<app::DayRange>& pairs) {
  std::optional<time::CalendarDay> first;
  for (const app::DayRange& pair : pairs) {
    const auto span = days_of(pair);
    if (span && (!first || span->first < *first)) first = span->first;
  }
  return first;
}

// The days of `owed` up to `yesterday`: a day is fetched once it has ended.
std::set<time::CalendarDay> due(const std::set<time::CalendarDay>& owed, time::CalendarDay yesterday) {
  return {owed.begin(), owed.upper_bound(yesterday)};
}

// The one day whose run settles what the reputation pass owes: one that the compliance pass owes as
// well, else one that is not covered (its run is due anyway), else the first.
std::optional<time::CalendarDay> reputation_day(const OwedPassDays& owed, const std::set<time::CalendarDay>& covered,
                                                time::CalendarDay yesterday) {
  const std::set<time::CalendarDay> days = due(owed.reputation, yesterday);
  if (days.empty()) return std::nullopt;
  const auto owes_compliance = [&](time::CalendarDay day) { return owed.compliance.contains(day); };
  const auto not_covered = [&](time::CalendarDay day) { return !covered.contains(day); };
  auto found = std::ranges::find_if(days, owes_compliance);
  if (found == days.end()) found = std::ranges::find_if(days, not_covered);
  return found != days.end() ? *found : *days.begin();
}

}  // namespace

app::SyncGaps compute_sync_gaps(const std::vector<app::DayRange>& covered, time::CalendarDay today,
                                const OwedPassDays& owed, const std::vector<app::DayRange>& unsynced) {
  const time::CalendarDay yesterday = today - std::chrono::days{1};
  app::SyncGaps gaps{.yesterday = time::format_day(yesterday)};
  for (const time::CalendarDay day : owed.compliance) gaps.compliance_owed_days.push_back(time::format_day(day));
  for (const time::CalendarDay day : owed.compliance_fetched) {
    gaps.compliance_fetched_days.push_back(time::format_day(day));
  }
  const std::set<time::CalendarDay> days = covered_days(covered);
  // A run that did not succeed asked for its days all the same, the vault's first one too.
  std::optional<time::CalendarDay> counted_from = first_asked(unsynced);
  if (!days.empty()) {
    gaps.coverage_from = time::format_day(*days.begin());
    gaps.coverage_to = time::format_day(*days.rbegin());
    if (!counted_from || *days.begin() < *counted_from) counted_from = *days.begin();
  }
  std::set<time::CalendarDay> missing;
  if (counted_from) {
    for (time::CalendarDay day = *counted_from; day <= yesterday; day += std::chrono::days{1}) {
      if (!days.contains(day)) missing.insert(day);
    }
  }
  // The days that are fetched on their own, so that each one's run is a single day that runs its pass.
  std::set<time::CalendarDay> alone = due(owed.compliance, yesterday);
  if (const auto reputation = reputation_day(owed, days, yesterday)) alone.insert(*reputation);
  missing.insert(alone.begin(), alone.end());
  if (missing.empty() && days.empty()) {
    gaps.cold_start = true;
    return gaps;
  }
  std::optional<time::CalendarDay> run_first;
  time::CalendarDay run_last{};
  const auto close_run = [&] {
    if (!run_first) return;
    gaps.ranges.emplace_back(time::format_day(*run_first), time::format_day(run_last));
    gaps.missing_days += static_cast<std::uint64_t>((run_last - *run_first).count() + 1);
    run_first.reset();
  };
  for (const time::CalendarDay day : missing) {
    const bool extends =
        run_first && day == run_last + std::chrono::days{1} && !alone.contains(day) && !alone.contains(run_last);
    if (!extends) close_run();
    if (!run_first) run_first = day;
    run_last = day;
  }
  close_run();
  gaps.total_days_to_fetch = gaps.missing_days;
  return gaps;
}

std::expected<app::SyncGaps, std::string> get_sync_gaps(app::AppState& state) {
  const auto failed = [](const sqlite::Error& error) {
    return std::unexpected(app::sync_texts::format("Ошибка чтения sync_log: {}", error.message));
  };
  const auto pairs = list_synced_ranges(*state.db);
  if (!pairs) return failed(pairs.error());
  const auto owed = read_owed_pass_days(*state.db);
  if (!owed) return failed(owed.error());
  const auto unsynced = list_unsynced_ranges(*state.db);
  if (!unsynced) return failed(unsynced.error());
  const time::Now now = time::active_clock().now();
  return compute_sync_gaps(*pairs, time::day_of(now.utc, now.local_offset), *owed, *unsynced);
}

}  // namespace quillon::sync
