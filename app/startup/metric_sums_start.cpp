/*
 * Brings the kept metric sums in line with the metric rows, on one of two paths chosen from the
 * stored state. Sums not marked kept are built month by month, going on from where a cut build
 * stopped; sums marked kept are compared with the rows and just the differing months are rebuilt.
 * Both paths take the database lock anew for each month, so other work can get in between. An
 * error comes back in the result beside the counts reached so far.
 */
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

// Runs `work` in one transaction under the database lock.
template <class Work>
std::expected<void, sqlite::Error> in_transaction(db::Database& database, Work&& work) {
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    // An error leaves before the commit, so nothing of a half-done work is committed.
    if (auto done = work(connection); !done) return done;
    return transaction->commit();
  });
}

class Progress {
 public:
  explicit Progress(std::string_view what) : what_(what), started_(time::active_clock().monotonic_now()) {}

  // The time runs from the object's construction, so each line shows the whole time so far, not
  // that of its month.
  void month_done(std::string_view month, std::int64_t done, std::int64_t total) const {
    const std::chrono::duration<double> spent = time::active_clock().monotonic_now() - started_;
    console::out_line(fmt::format("[Vault] Kept metric sums: {} {} ({}/{}), {:.1f} s", what_, month, done, total,
                                  spent.count()));
  }

 private:
  std::string_view what_;
  time::MonotonicInstant started_;
};

MetricSumsStart build(db::Database& database, const analytics::SumsState& state) {
  MetricSumsStart start;
  // A build cut after March drops January to March from the list below and begins with April; any
  // state but building starts over with every month.
  const std::string resumed_after = state.kept == SumsKept::building ? state.built_through : std::string();
  std::vector<std::string> months;
  auto begun = in_transaction(database, [&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto listed = analytics::months_with_rows(connection);
    if (!listed) return std::unexpected(listed.error());
    std::erase_if(*listed, [&](const std::string& month) { return month <= resumed_after; });
    months = std::move(*listed);
    if (auto removed = analytics::remove_sums_after(connection, resumed_after); !removed) return removed;
    // With no month left the loop below does not run, and it is the loop's last month that marks
    // the sums kept, so the mark is set here.
    return months.empty() ? analytics::mark_sums_kept(connection) : std::expected<void, sqlite::Error>{};
  });
  if (!begun) {
    start.error = begun.error().message;
    return start;
  }
  start.months_total = static_cast<std::int64_t>(months.size());
  const Progress progress("built");
  for (const std::string& month : months) {
    // Compared by address, which holds as long as the list is not changed during the loop.
    const bool last = &month == &months.back();
    auto built = in_transaction(database, [&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      if (auto rebuilt = analytics::rebuild_sums_of_months(connection, month, month); !rebuilt) return rebuilt;
      // The mark is committed together with the month's sums, so a cut start finds both or
      // neither.
      return last ? analytics::mark_sums_kept(connection) : analytics::mark_sums_built_through(connection, month);
    });
    if (!built) {
      start.error = built.error().message;
      return start;
    }
    ++start.months_built;
    progress.month_done(month, start.months_built, start.months_total);
  }
  return start;
}

MetricSumsStart mend(db::Database& database, const std::function<void()>& checked) {
  MetricSumsStart start;
  auto days = database.with_connection(analytics::days_whose_counts_differ);
  if (!days) {
    start.error = days.error().message;
    return start;
  }
  // Runs also when no day differs, but not after a failed comparison, nor on the build path.
  if (checked) checked();
  if (days->empty()) return start;
  // A set, so that several differing days of one month cost one rebuild.
  std::set<std::string> months;
  for (const std::string& day : *days) months.emplace(analytics::month_of(day));
  start.days_mended = std::move(*days);
  start.months_total = static_cast<std::int64_t>(months.size());
  const Progress progress("mended");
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

MetricSumsStart keep_metric_sums_at_start(db::Database& database, const std::function<void()>& checked) {
  auto state = database.with_connection(analytics::read_sums_state);
  if (!state) return MetricSumsStart{.error = state.error().message};
  // Any state but yes, a build cut short included, goes to build.
  return state->kept == SumsKept::yes ? mend(database, checked) : build(database, *state);
}

}  // namespace quillon::app
