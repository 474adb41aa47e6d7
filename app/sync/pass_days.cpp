#include "app/sync/pass_days.h"

#include <algorithm>

#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::sync {
namespace {

// One run's outcome of `pass` on `day`: having it settles what the pass owed (that day for
// compliance, every day for reputation); owing it adds the day.
void note_run(std::set<time::CalendarDay>& owed, std::string_view pass, time::CalendarDay day,
              const PassOutcomes& outcomes) {
  if (outcomes.has(pass)) {
    if (pass == pass_reputation) {
      owed.clear();
    } else {
      owed.erase(day);
    }
  }
  if (outcomes.owes(pass)) owed.insert(day);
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
                                       }};
  return table;
}

std::string passes_text(const PassOutcomes& outcomes) {
  if (outcomes.empty()) return {};
  return json::write(outcomes).value();
}

const std::set<time::CalendarDay>& OwedPassDays::of(std::string_view pass) const {
  return pass == pass_reputation ? reputation : compliance;
}

OwedPassDays owed_pass_days(const std::vector<LoggedPasses>& runs) {
  OwedPassDays owed;
  for (const LoggedPasses& run : runs) {
    const auto day = time::parse_day(run.day);
    const auto outcomes = json::read<PassOutcomes>(run.passes, json::Use::stored_data);
    if (!day || !outcomes) continue;
    note_run(owed.compliance, pass_compliance, *day, *outcomes);
    note_run(owed.reputation, pass_reputation, *day, *outcomes);
  }
  return owed;
}

std::expected<OwedPassDays, sqlite::Error> read_owed_pass_days(db::Database& database) {
  auto runs = list_logged_passes(database);
  if (!runs) return std::unexpected(runs.error());
  return owed_pass_days(*runs);
}

}  // namespace quillon::sync
