#include "app/startup/metric_sums_start.h"

#include <chrono>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "app/analytics/store/metric_sums/sum_deltas.h"
#include "app/analytics/store/metric_sums/sums_build.h"
#include "app/analytics/store/metric_sums/sums_state.h"
#include "core/console.h"
#include "core/sqlite/transaction.h"
#include "core/time/clock.h"

namespace quillon::app {
namespace {

using analytics::SumsKept;
using analytics::SumsState;

// Runs `work` in one transaction under the database lock.
template <class Work>
std::expected<void, sqlite::Error> in_transaction(db::Database& database, Work&& work) {
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    if (auto done = work(connection); !done) return done;
    return transaction->commit();
  });
}

class Progress {
 public:
  Progress(std::string_view what, const MetricSumsProgress& told)
      : what_(what), told_(told), started_(time::active_clock().monotonic_now()) {}

  void month_done(std::string_view month, std::int64_t done, std::int64_t total) const {
    const std::chrono::duration<double> spent = time::active_clock().monotonic_now() - started_;
    console::out_line(fmt::format("[Vault] Kept metric sums: {} {} ({}/{}), {:.1f} s", what_, month, done, total,
                                  spent.count()));
    if (told_) told_(what_ == "built" ? "building" : "mending", done, total);
  }

 private:
  std::string_view what_;
  const MetricSumsProgress& told_;
  time::MonotonicInstant started_;
};

// A build that found the state changed under it (a write forgot it): it starts again.
struct Restart {};

// The state a month's build expects: the one it began from before its first month, then "building"
// through the month before.
bool state_is(const SumsState& state, const SumsState& expected) {
  return state.kept == expected.kept && state.built_through == expected.built_through;
}

bool stopped(const time::CancelFlag* stop) { return stop && stop->is_set(); }

std::expected<MetricSumsStart, Restart> build(db::Database& database, const SumsState& begun_from,
                                              const MetricSumsProgress& told, const time::CancelFlag* stop) {
  MetricSumsStart start;
  const std::string resumed_after = begun_from.kept == SumsKept::building ? begun_from.built_through : std::string();
  std::vector<std::string> months;
  bool changed = false;
  auto begun = in_transaction(database, [&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto state = analytics::read_sums_state(connection);
    if (!state) return std::unexpected(state.error());
    if (!state_is(*state, begun_from)) {
      changed = true;
      return {};
    }
    if (auto prepared = analytics::prepare_sums_tables(connection); !prepared) return prepared;
    auto listed = analytics::months_with_rows(connection);
    if (!listed) return std::unexpected(listed.error());
    std::erase_if(*listed, [&](const std::string& month) { return month <= resumed_after; });
    months = std::move(*listed);
    if (auto removed = analytics::remove_sums_after(connection, resumed_after); !removed) return removed;
    return months.empty() ? analytics::mark_sums_kept(connection) : std::expected<void, sqlite::Error>{};
  });
  if (changed) return std::unexpected(Restart{});
  if (!begun) {
    start.error = begun.error().message;
    return start;
  }
  start.months_total = static_cast<std::int64_t>(months.size());
  const Progress progress("built", told);
  SumsState expected = begun_from;
  for (const std::string& month : months) {
    if (stopped(stop)) {
      start.stopped = true;
      return start;
    }
    const bool last = &month == &months.back();
    auto built = in_transaction(database, [&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      auto state = analytics::read_sums_state(connection);
      if (!state) return std::unexpected(state.error());
      if (!state_is(*state, expected)) {
        changed = true;
        return {};
      }
      if (auto rebuilt = analytics::rebuild_sums_of_months(connection, month, month); !rebuilt) return rebuilt;
      return last ? analytics::mark_sums_kept(connection) : analytics::mark_sums_built_through(connection, month);
    });
    if (changed) return std::unexpected(Restart{});
    if (!built) {
      start.error = built.error().message;
      return start;
    }
    expected = SumsState{SumsKept::building, month};
    ++start.months_built;
    progress.month_done(month, start.months_built, start.months_total);
  }
  return start;
}

// The days whose rows differ from the kept sums, a day under each hold of the lock.
std::expected<std::optional<std::vector<std::string>>, sqlite::Error> differing_days(
    db::Database& database, const MetricSumsProgress& told, const time::CancelFlag* stop) {
  std::set<std::string> months;
  auto listed = database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto of_rows = analytics::months_with_rows(connection);
    if (!of_rows) return std::unexpected(of_rows.error());
    auto kept = analytics::months_with_kept_days(connection);
    if (!kept) return std::unexpected(kept.error());
    months.insert(of_rows->begin(), of_rows->end());
    months.insert(kept->begin(), kept->end());
    return {};
  });
  if (!listed) return std::unexpected(listed.error());
  std::vector<std::string> days;
  for (const std::string& month : months) {
    auto of_month = database.with_connection(
        [&](sqlite::Connection& connection) { return analytics::days_of_month(connection, month); });
    if (!of_month) return std::unexpected(of_month.error());
    days.insert(days.end(), of_month->begin(), of_month->end());
  }
  std::vector<std::string> differing;
  for (std::size_t at = 0; at < days.size(); ++at) {
    if (stopped(stop)) return std::optional<std::vector<std::string>>{};
    auto differs = database.with_connection(
        [&](sqlite::Connection& connection) { return analytics::day_differs(connection, days[at]); });
    if (!differs) return std::unexpected(differs.error());
    if (*differs) differing.push_back(days[at]);
    if (told) told("checking", static_cast<std::int64_t>(at + 1), static_cast<std::int64_t>(days.size()));
  }
  return std::optional(std::move(differing));
}

MetricSumsStart mend(db::Database& database, const MetricSumsProgress& told, const time::CancelFlag* stop) {
  MetricSumsStart start;
  auto days = differing_days(database, told, stop);
  if (!days) {
    start.error = days.error().message;
    return start;
  }
  if (!*days) {
    start.stopped = true;
    return start;
  }
  if ((*days)->empty()) return start;
  std::set<std::string> months;
  for (const std::string& day : **days) months.emplace(analytics::month_of(day));
  start.days_mended = std::move(**days);
  start.months_total = static_cast<std::int64_t>(months.size());
  const Progress progress("mended", told);
  for (const std::string& month : months) {
    auto built = in_transaction(database, [&](sqlite::Connection& connection) {
      return analytics::rebuild_sums_of_months(connection, month, month);
    });
    if (!built) {
      // The months mended before stand beside one that is not: none is read until a build.
      (void)database.with_connection(analytics::forget_sums);
      start.error = built.error().message;
      return start;
    }
    ++start.months_built;
    progress.month_done(month, start.months_built, start.months_total);
  }
  return start;
}

}  // namespace

MetricSumsStart keep_metric_sums_at_start(db::Database& database, const MetricSumsProgress& progress,
                                          const time::CancelFlag* stop) {
  for (;;) {
    if (stopped(stop)) return MetricSumsStart{.stopped = true};
    auto state = database.with_connection(analytics::read_sums_state);
    if (!state) return MetricSumsStart{.error = state.error().message};
    if (state->kept == SumsKept::yes) return mend(database, progress, stop);
    auto built = build(database, *state, progress, stop);
    if (built) return std::move(*built);
  }
}

}  // namespace quillon::app
