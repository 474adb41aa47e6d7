#pragma once
// The profit and loss recomputed in the background after cost prices changed. A change writes
// under one database hold together with the reading of the cost history before and after it
// (cost_price_reach.h), answers at once, and asks for the rows of the products it reaches to be
// written again from the first day each reaches (pnl_steps.h), on the application's runtime, in
// steps that let other operations have the database between them.
//
// What is asked is kept in the vault (pnl_recompute_kept.h) with the change's own commit, and what
// a run wrote leaves it with the run's last step; so a recompute cut short by a crash or a power
// cut is still asked for at the next start, which runs it as a change would.
//
// One recompute runs at a time, and none beside a step that deletes or replaces the cabinet's rows:
// such a step asked during a run is refused, and a run asked during the step waits for its end
// (app/state/cabinet_recompute_guard.h), so that it reads and writes the vault that remains. What
// is asked while a run goes on or waits waits as one request, each product from the earliest day
// asked, and runs when it ends; a run that failed while another waits joins it, so no asked day is
// dropped (one that failed with nothing waiting stays kept for the next start). The event
// "pnl_recompute" tells the page: {"state": "running"} at each request; once nothing waits,
// {"state": "done"} with the first and last day written since the queue was last idle (nulls when
// no product asked for has a finance line on or after its day), or {"state": "failed"} with the
// last run's error, which every failed run also logs as an "app_log" error line. The events are
// sent under the queue's mutex, so they reach the page in the order the queue changed. A run that
// wrote rows prints "📊 [FinAgg] Пересчитано {n} метрик из financial_reports за {first} — {last}"
// (the noun in the form n asks) on standard output.

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/analytics/pnl/cost_price_reach.h"
#include "app/analytics/pnl/pnl_steps.h"
#include "app/db/database.h"
#include "app/state/app_state.h"
#include "app/state/cabinet_recompute_guard.h"
#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "platform/webview/app_handle.h"

namespace quillon::analytics {

inline constexpr std::string_view pnl_recompute_event = "pnl_recompute";

struct PnlRecomputeNotice {
  std::string state;  // "running", "done" or "failed"
  std::optional<std::string> date_from;
  std::optional<std::string> date_to;
  std::optional<std::string> error;

  static const json::RecordTable& json_table();
};

class PnlRecomputeQueue : public std::enable_shared_from_this<PnlRecomputeQueue> {
 public:
  // Sends "running", then starts a run on the handle's spawner, or leaves the request waiting
  // when a run goes on. A spawner that drops the task (the runtime has shut down) leaves the
  // queue busy for good. The request is kept in the vault already (a change keeps it with its
  // commit, and a start finds it kept).
  void request(app::AppState& state, CostPriceReach reach, const webview::AppHandle& app);

  // The two halves of request(), for a change that asks under the database hold of its commit, so
  // that a run's last step, which keeps what waits, never misses a request committed before it:
  // ask() sends "running" and answers what is to be run now (none when it waits), start() runs it.
  std::optional<CostPriceReach> ask(app::AppState& state, CostPriceReach reach, const webview::AppHandle& app);
  void start(app::AppState& state, CostPriceReach reach, const webview::AppHandle& app);

 private:
  void run(const std::shared_ptr<db::Database>& database, CostPriceReach reach, const webview::AppHandle& app);
  // Under mutex_, as a run is to begin: its turn beside the steps that rewrite the cabinet's rows
  // (app/state/cabinet_recompute_guard.h), or false while one works, whose end then resumes it.
  bool take_turn(app::AppState& state, const webview::AppHandle& app);
  // At the end of the step that a run waited for: what waits begins, or waits for the next step.
  void resume(app::AppState& state, const webview::AppHandle& app);
  // In the transaction of the last step of the run of `done`: the kept request becomes what it asks
  // beyond `done`, and what waits.
  std::expected<void, sqlite::Error> keep_what_is_left(sqlite::Connection& connection, const CostPriceReach& done);

  std::mutex mutex_;
  // From the request that begins a run to its end, also while it waits for its turn.
  bool running_ = false;
  std::optional<app::CabinetRecomputeGuard> turn_;
  std::optional<CostPriceReach> pending_;
};

// A change of cost prices: `write` on the held connection, committed once with the request it makes
// kept, between two readings of the cost history; when they differ, the recompute is asked for the
// products that differ, each from the first day it reaches. A failed write is rolled back whole. A
// history that cannot be read afterwards asks for every product of every day. Answers what `write`
// answered, or the error of the first reading, of keeping the request or of the commit, with
// nothing written.
using CostPriceWrite = std::function<std::expected<void, sqlite::Error>(sqlite::Connection&)>;
std::expected<void, sqlite::Error> change_cost_prices(app::AppState& state, const webview::AppHandle& app,
                                                      const CostPriceWrite& write);

// At start: runs the recompute the vault keeps, as a change would have asked for it; a vault
// without one asks for nothing. A kept request that cannot be read is left for the next start,
// with a line on standard error.
void resume_kept_pnl_recompute(app::AppState& state, const webview::AppHandle& app);

}  // namespace quillon::analytics
