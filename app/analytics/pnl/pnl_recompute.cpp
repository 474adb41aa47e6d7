/*
 * Carries a change of cost prices from its commit to the rewritten metric rows.
 * change_cost_prices() stores the request in the change's own transaction, calls ask() while it
 * still holds the database and start() once it has let go; run() then repeats on the spawner until
 * nothing waits. mutex_ guards running_, turn_ and pending_, which requests, the waiting callback
 * and the run share. Where both are held, the database comes first and mutex_ second, so code
 * under mutex_ must not ask for the database.
 */
#include "app/analytics/pnl/pnl_recompute.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/analytics/pnl/pnl_recompute_kept.h"
#include "app/events/emit_event.h"
#include "app/events/log_lines.h"
#include "core/console.h"
#include "core/json/json.h"
#include "core/json/record.h"
#include "core/sqlite/transaction.h"
#include "core/text/plural_ru.h"

namespace quillon::analytics {
namespace {

constexpr std::string_view failed_line = "Пересчёт прибыли после изменения себестоимости не удался: {}";
constexpr std::string_view resumed_line =
    "[pnl_recompute] Пересчёт прибыли после изменения себестоимости, прерванный при прошлом запуске, продолжается";
constexpr std::string_view unread_kept_line =
    "[pnl_recompute] Прерванный пересчёт прибыли не прочитан, он ждёт следующего запуска: {}";

// Days are compared as text, which is date order for the YYYY-MM-DD form: 2024-05-03 to 2024-05-10
// widened by 2024-05-01 to 2024-05-04 becomes 2024-05-01 to 2024-05-10.
void widen(std::optional<PnlDaySpan>& span, const PnlDaySpan& more) {
  if (!span) {
    span = more;
    return;
  }
  span->first = std::min(span->first, more.first);
  span->second = std::max(span->second, more.second);
}

// Best effort: a notice that cannot be written as JSON or sent is dropped, and the recompute goes
// on.
void notify(const webview::AppHandle& app, const PnlRecomputeNotice& notice) {
  if (const auto payload = json::write(notice)) (void)app::emit_event(app, pnl_recompute_event, *payload);
}

// The last run alone decides the state: a failed run followed by a successful one that took over
// its products ends as "done".
PnlRecomputeNotice finished(const std::optional<PnlDaySpan>& recomputed,
                            const std::expected<PnlStepsWritten, sqlite::Error>& last) {
  if (!last) return {.state = "failed", .error = last.error().message};
  if (!recomputed) return {.state = "done"};
  return {.state = "done", .date_from = recomputed->first, .date_to = recomputed->second};
}

}  // namespace

std::shared_ptr<PnlRecomputeQueue> new_pnl_recompute_queue() { return std::make_shared<PnlRecomputeQueue>(); }

const json::RecordTable& PnlRecomputeNotice::json_table() {
  using namespace json::fields;
  using N = PnlRecomputeNotice;
  static const json::RecordTable table{"PnlRecomputeNotice",
                                       {
                                           field<&N::state>("state"),
                                           field<&N::date_from>("date_from", optional),
                                           field<&N::date_to>("date_to", optional),
                                           field<&N::error>("error", optional),
                                       }};
  return table;
}

void PnlRecomputeQueue::request(app::AppState& state, CostPriceReach reach, const webview::AppHandle& app) {
  if (auto now = ask(state, std::move(reach), app)) start(state, std::move(*now), app);
}

std::optional<CostPriceReach> PnlRecomputeQueue::ask(app::AppState& state, CostPriceReach reach,
                                                     const webview::AppHandle& app) {
  std::lock_guard lock(mutex_);
  notify(app, {.state = "running"});
  if (!running_) {
    // Set before the turn is tried and left set when it is refused, so that a second request
    // merges into pending_ and does not register another wait.
    running_ = true;
    if (take_turn(state, app)) return reach;
  }
  if (pending_) {
    pending_->merge(reach);
  } else {
    pending_ = std::move(reach);
  }
  return std::nullopt;
}

bool PnlRecomputeQueue::take_turn(app::AppState& state, const webview::AppHandle& app) {
  // The callback keeps the queue alive but holds state by reference, so state must outlive the
  // wait. resume() locks mutex_, which is already held here, so the callback must not run inside
  // this call.
  auto turn = app::CabinetRecomputeGuard::begin_or_wait(
      state, [self = shared_from_this(), &state, app] { self->resume(state, app); });
  if (!turn) return false;
  turn_.emplace(std::move(*turn));
  return true;
}

void PnlRecomputeQueue::resume(app::AppState& state, const webview::AppHandle& app) {
  std::optional<CostPriceReach> now;
  {
    std::lock_guard lock(mutex_);
    // Another step may have begun meanwhile; take_turn() has then registered a new wait, and
    // pending_ stays for it.
    if (!take_turn(state, app)) return;
    now = std::move(pending_);
    // A moved-from optional still counts as set; without the reset run() would find a request
    // waiting and go round again.
    pending_.reset();
  }
  start(state, std::move(now).value_or(CostPriceReach{}), app);
}

void PnlRecomputeQueue::start(app::AppState& state, CostPriceReach reach, const webview::AppHandle& app) {
  // Spawned outside the lock: a spawner may run the task at once on this thread.
  app.spawner([self = shared_from_this(), database = state.db, reach = std::move(reach), app]() mutable {
    self->run(database, std::move(reach), app);
  });
}

std::expected<void, sqlite::Error> PnlRecomputeQueue::keep_what_is_left(sqlite::Connection& connection,
                                                                        const CostPriceReach& done) {
  auto kept = read_kept_pnl_recompute(connection);
  if (!kept) return std::unexpected(std::move(kept.error()));
  CostPriceReach left = kept->value_or(CostPriceReach{}).without(done);
  {
    // A product asked again during the run, say 7 from 2024-05-12 when the run did just that, is
    // taken out by without(); pending_ puts it back, so the newer request outlives a crash.
    std::lock_guard lock(mutex_);
    if (pending_) left.merge(*pending_);
  }
  return keep_pnl_recompute(connection, left);
}

void PnlRecomputeQueue::run(const std::shared_ptr<db::Database>& database, CostPriceReach reach,
                            const webview::AppHandle& app) {
  std::optional<PnlDaySpan> recomputed;
  for (;;) {
    const auto outcome = recompute_pnl_in_steps(*database, reach, {}, [&](sqlite::Connection& connection) {
      return keep_what_is_left(connection, reach);
    });
    if (outcome && outcome->days) {
      widen(recomputed, *outcome->days);
      console::out_line(fmt::format("📊 [FinAgg] Пересчитано {} из financial_reports за {} — {}",
                                    text::count_ru(outcome->rows, {"метрика", "метрики", "метрик"}),
                                    outcome->days->first, outcome->days->second));
    }
    if (!outcome) {
      const std::string line = fmt::format(fmt::runtime(failed_line), outcome.error().message);
      console::err_line("[pnl_recompute] " + line);
      app::emit_log_error(app, line);
    }
    // Finding nothing waiting and clearing running_ happen under one lock: a request arriving now
    // is either seen in pending_ or finds the queue idle and begins its own run.
    std::lock_guard lock(mutex_);
    if (!pending_) {
      running_ = false;
      turn_.reset();
      notify(app, finished(recomputed, outcome));
      return;
    }
    // A failed run's products wait with the next request.
    if (!outcome) pending_->merge(reach);
    reach = std::move(*pending_);
    pending_.reset();
  }
}

std::expected<void, sqlite::Error> change_cost_prices(app::AppState& state, const webview::AppHandle& app,
                                                      const CostPriceWrite& write) {
  std::optional<CostPriceReach> to_run;
  auto written = state.db->with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto before = read_pnl_cost_history(connection);
    if (!before) return std::unexpected(std::move(before.error()));
    // One commit for the whole write (an import is many statements) and the request it makes; a
    // failing statement rolls back what the write did before it, so that a failed import leaves
    // the costs as they were.
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    if (auto done = write(connection); !done) return done;
    const auto after = read_pnl_cost_history(connection);
    const CostPriceReach reach = after ? cost_change_reach(*before, *after) : CostPriceReach{.every_product = true};
    if (!reach.empty()) {
      auto kept = read_kept_pnl_recompute(connection);
      if (!kept) return std::unexpected(std::move(kept.error()));
      // The kept value may still hold products of an unfinished run, so the new reach is merged
      // into it instead of replacing it.
      CostPriceReach asked = kept->value_or(CostPriceReach{});
      asked.merge(reach);
      if (auto keeping = keep_pnl_recompute(connection, asked); !keeping) return keeping;
    }
    if (auto committed = transaction->commit(); !committed) return committed;
    if (!reach.empty()) to_run = state.pnl_recompute->ask(state, reach, app);
    return {};
  });
  // Done after the hold has ended: a spawner may run the task at once on this thread, and run()
  // takes the database itself.
  if (to_run) state.pnl_recompute->start(state, std::move(*to_run), app);
  return written;
}

void resume_kept_pnl_recompute(app::AppState& state, const webview::AppHandle& app) {
  auto kept = state.db->with_connection(read_kept_pnl_recompute);
  if (!kept) {
    console::err_line(fmt::format(fmt::runtime(unread_kept_line), kept.error().message));
    return;
  }
  if (!*kept) return;
  console::out_line(resumed_line);
  // The kept value is not removed here; the run's last step does that, so another crash leaves it
  // for the next start.
  state.pnl_recompute->request(state, std::move(**kept), app);
}

}  // namespace quillon::analytics
