/*
 * Replays the logged runs of the optional passes, in the order given, into the days still owed and
 * the days fetched, and writes the rows that such a replay reads back. Each row's JSON is read,
 * spread over the days it stands for and applied to the sets, so a later row overrides an earlier
 * one. Nothing is kept between calls, so the result rests on the row order alone.
 */
#include "app/sync/pass_days.h"

#include <algorithm>
#include <chrono>

#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::sync {
namespace {

// One run's outcome of `pass` on `day`: having it settles what the pass owed (that day for
// compliance, every day for reputation); owing it adds the day.
void note_run(std::set<time::CalendarDay>& owed, std::string_view pass, time::CalendarDay day,
              const PassOutcomes& outcomes) {
  // Settling comes before owing, so an outcome that names the pass in both lists leaves the day
  // owed.
  if (outcomes.has(pass)) {
    if (pass == pass_reputation) {
      // One run settles every day: with the 3rd and 5th owed, a run on the 7th that had the pass
      // leaves none.
      owed.clear();
    } else {
      owed.erase(day);
    }
  }
  if (outcomes.owes(pass)) owed.insert(day);
}

void note_fetched(std::set<time::CalendarDay>& fetched, time::CalendarDay day, const PassOutcomes& outcomes) {
  if (outcomes.has(pass_compliance)) fetched.insert(day);
  if (outcomes.owes(pass_compliance)) fetched.erase(day);
}

// The days a row stands for: its own, and up to `through` when that reads and lies after it. A
// longer span than any refresh asks for is taken as unreadable.
std::vector<time::CalendarDay> row_days(time::CalendarDay day, const PassOutcomes& outcomes) {
  std::vector<time::CalendarDay> days{day};
  if (!outcomes.through) return days;
  const auto last = time::parse_day(*outcomes.through);
  constexpr std::chrono::days longest{3660};
  // A span of exactly 3660 days is still accepted; beyond that the row counts for its own day
  // alone.
  if (!last || *last <= day || *last - day > longest) return days;
  for (time::CalendarDay next = day + std::chrono::days{1}; next <= *last; next += std::chrono::days{1}) {
    days.push_back(next);
  }
  return days;
}

}  // namespace

bool PassOutcomes::owes(std::string_view pass) const { return std::ranges::find(owed, pass) != owed.end(); }

bool PassOutcomes::has(std::string_view pass) const { return std::ranges::find(had, pass) != had.end(); }

const json::RecordTable& PassOutcomes::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"PassOutcomes",
                                       {
                                           field<&PassOutcomes::owed>("owed", defaulted, when_not_empty),
                                           field<&PassOutcomes::had>("had", defaulted, when_not_empty),
                                           field<&PassOutcomes::through>("through", optional, when_present),
                                       }};
  return table;
}

std::string passes_text(const PassOutcomes& outcomes) {
  if (outcomes.empty()) return {};
  return json::write(outcomes).value();
}

const std::set<time::CalendarDay>& OwedPassDays::of(std::string_view pass) const {
  // Any name other than the reputation pass gets the compliance set.
  return pass == pass_reputation ? reputation : compliance;
}

OwedPassDays owed_pass_days(const std::vector<LoggedPasses>& runs) {
  OwedPassDays owed;
  for (const LoggedPasses& run : runs) {
    const auto day = time::parse_day(run.day);
    const auto outcomes = json::read<PassOutcomes>(run.passes, json::Use::stored_data);
    if (!day || !outcomes) continue;
    for (const time::CalendarDay each : row_days(*day, *outcomes)) {
      note_run(owed.compliance, pass_compliance, each, *outcomes);
      note_fetched(owed.compliance_fetched, each, *outcomes);
    }
    // Outside the loop on purpose: `through` spreads compliance only, and a reputation debt
    // belongs to the row's own day.
    note_run(owed.reputation, pass_reputation, *day, *outcomes);
  }
  return owed;
}

std::expected<OwedPassDays, sqlite::Error> read_owed_pass_days(db::Database& database) {
  auto runs = list_logged_passes(database);
  if (!runs) return std::unexpected(runs.error());
  return owed_pass_days(*runs);
}

std::expected<void, sqlite::Error> log_compliance_refresh(db::Database& database, std::string_view started_at,
                                                          time::CalendarDay first, time::CalendarDay last) {
  // Names compliance alone, so the replay leaves the reputation debts untouched.
  PassOutcomes outcomes{.had = {std::string{pass_compliance}}};
  // A one-day refresh needs no `through`, because row_days already yields the row's own day.
  if (last > first) outcomes.through = time::format_day(last);
  return log_pass_row(database, started_at, compliance_refresh_status, time::format_day(first),
                      passes_text(outcomes));
}

}  // namespace quillon::sync
