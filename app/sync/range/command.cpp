/*
 * Checks a date range, then runs one synchronisation over it in a fixed order of stages.
 * sync_data_range takes the run guard and hands over to run_started, which opens the log row,
 * starts the finance download in the background and passes one RangeRun through the foreground
 * stages. The stages record what they could not get in its losses and share its token and adapter.
 * FailureExit learns of the row and the download as each comes into being, so a failure closes
 * just what exists. The download's result is collected by complete_range_run.
 */
#include "app/sync/range/command.h"

#include <exception>
#include <memory>
#include <utility>

#include "app/db/database.h"
#include "app/db/global_constants.h"
#include "app/db/plan_values.h"
#include "app/events/log_lines.h"
#include "app/sync/finance_download.h"
#include "app/sync/range/advert_days.h"
#include "app/sync/range/completion.h"
#include "app/sync/range/day_argument.h"
#include "app/sync/range/finance_period.h"
#include "app/sync/range/report_chunks.h"
#include "app/sync/run_end.h"
#include "app/sync/run_guard.h"
#include "app/sync/store/sync_log.h"
#include "app/sync/texts.h"
#include "app/token/token.h"
#include "app/wb_client.h"
#include "core/time/clock.h"

namespace quillon::sync {
namespace {

namespace texts = app::sync_texts;

// The day is taken with the clock's local offset, not in UTC. At an offset of +3 hours, 22:30 UTC
// on 4 March is already 5 March, so a range ending on 4 March is accepted.
time::CalendarDay local_today() {
  const time::Now now = time::active_clock().now();
  return time::day_of(now.utc, now.local_offset);
}

// The checks that refuse a run before anything changes, in their order.
std::expected<app::DaySpan, std::string> checked_range(const std::string& date_from, const std::string& date_to) {
  const auto first = parse_day_argument(date_from);
  if (!first) return std::unexpected(texts::format(texts::bad_date_from, first.error()));
  const auto last = parse_day_argument(date_to);
  if (!last) return std::unexpected(texts::format(texts::bad_date_to, last.error()));
  // Equal dates pass: they make a single-day run, the one kind that can run the extra passes.
  if (*last < *first) return std::unexpected(std::string{texts::from_after_to});
  // With the order already checked, bounding the end bounds the start too. If today is 10 March,
  // the latest accepted end is 9 March.
  if (*last >= local_today()) return std::unexpected(std::string{texts::to_not_before_today});
  return app::DaySpan{*first, *last};
}

// A started run that ends before its completion: its row closed as 'error' when there is one, its
// background download told to stop (not awaited), the status set, the text answered.
class FailureExit {
 public:
  // Holds references only, so the state and the guard must outlive it. The row and the stop flag
  // start empty, and fail works with either still missing.
  FailureExit(app::AppState& state, SyncRunGuard& guard) : state_(state), guard_(guard) {}

  void opened_row(std::int64_t id) { row_ = id; }
  void started_download(std::shared_ptr<time::CancelFlag> stop) { download_stop_ = std::move(stop); }

  // The text is needed for the row, the guard and the answer, so it is moved only in the last
  // step. A failure to close the row is dropped, leaving the original error as the one reported.
  std::unexpected<std::string> fail(std::string error) {
    if (download_stop_) download_stop_->set();
    if (row_) (void)finish_sync_log(*state_.db, *row_, "error", error);
    guard_.end_failed(error);
    return std::unexpected(std::move(error));
  }

 private:
  app::AppState& state_;
  SyncRunGuard& guard_;
  std::optional<std::int64_t> row_;
  std::shared_ptr<time::CancelFlag> download_stop_;
};

// Returns just the plan values of the two dates and the days between; the global constants are
// read for their count in the log line.
std::vector<market::SyncPlanValue> read_context(app::AppState& state, const webview::AppHandle& app,
                                                const std::string& date_from, const std::string& date_to) {
  app::emit_log_stats(app, texts::reading_context);
  // A failed read is an empty list, silently: the run goes on without that context.
  const auto constants = db::list_global_constants(*state.db);
  const auto plan_rows = db::list_plan_values_between(*state.db, date_from, date_to);
  std::vector<market::SyncPlanValue> plans;
  if (plan_rows) {
    for (const auto& row : *plan_rows) {
      plans.push_back({.date = row.date, .metric = row.plan_metric, .product_id = row.product_id, .value = row.value});
    }
  }
  // A failed read of the constants is counted as 0 here, the same as an empty list.
  app::emit_log_success(app, texts::format(texts::context_counts, constants ? constants->size() : 0, plans.size()));
  return plans;
}

// The finance period, widened to the last closed week when the range touches it.
app::DaySpan finance_period_of(const webview::AppHandle& app, app::DaySpan range) {
  const app::DaySpan finance = extend_finance_period(range, local_today());
  // The widened span serves the finance download, its losses and the profit recomputation; the
  // other stages keep the range as asked.
  if (finance != range) {
    app::emit_log_info(
        app, texts::format(texts::finance_widened, time::format_day(range.first), time::format_day(range.last),
                           time::format_day(finance.first), time::format_day(finance.last)));
  }
  return finance;
}

// Starts the download as a blocking job of the runtime (the run awaits it, so it must not queue
// behind tasks), with its own copy of the token, the user's cancel flag and the run's stop flag.
FinanceTask start_finance_download(const webview::AppHandle& app, app::AppState& state, const std::string& token,
                                   app::DaySpan finance, std::shared_ptr<time::CancelFlag> stop) {
  app::emit_log_package(app, texts::format(texts::finance_in_background, time::format_day(finance.first),
                                           time::format_day(finance.last)));
  // Two channels leave the job: one carries the final result, the other tells early that report
  // lines exist, so that the run can start on the geography before the download is over.
  auto [sender, receiver] = runtime::one_shot<FinanceTaskResult>();
  auto [lines_sender, lines_receiver] = runtime::one_shot<FinanceLinesArrived>();
  // Everything is captured by value or moved in, because the job may still be running after a
  // failed run has returned. The body must not refer to state or to this function's locals.
  app.blocking_spawner([sender = std::move(sender), lines_sender = std::move(lines_sender), token, cancel = state.sync_cancel,
               stop = std::move(stop), finance]() mutable {
    // Held by the body, not the task, so that a download that ends without lines closes it then.
    auto lines = std::move(lines_sender);
    const market::FinanceEntryTaken taken = [&lines](const market::FinanceChunkEntry& entry) {
      // A chunk without rows gives no signal, as there would be no sales to want a geography for.
      if (!entry.rows.empty()) lines.send({});
    };
    try {
      // A download can succeed and still have gaps; the spans it skipped travel with the chunks so
      // that the run can count them as lost.
      std::vector<market::FailedSpan> skipped;
      auto chunks = download_finance_chunked(token, cancel, stop, finance.first, finance.last, &skipped, taken);
      if (!chunks) {
        sender.send(FinanceTaskResult{std::unexpected(std::move(chunks.error()))});
      } else {
        sender.send(FinanceTaskResult{FinanceDownloaded{std::move(*chunks), std::move(skipped)}});
      }
    } catch (const std::exception& failure) {
      // The exception's text is sent as a result, so the run waiting on the receiver learns the
      // cause.
      sender.send(std::unexpected(std::string{failure.what()}));
    }
  });
  return FinanceTask{.result = std::move(receiver), .lines = std::move(lines_receiver)};
}

std::expected<std::string, std::string> run_started(std::string date_from, std::string date_to,
                                                    SyncRangeOptions options, app::DaySpan range, app::AppState& state,
                                                    const webview::AppHandle& app, SyncRunGuard& guard,
                                                    FailureExit& exit) {
  // Cleared before the adapter and the download receive this same flag; a cancel left from an
  // earlier run would otherwise stop this one at once.
  state.sync_cancel->clear();
  const auto row = start_sync_log(*state.db, date_from, date_to);
  if (!row) return exit.fail(texts::format(texts::sync_log_failed, row.error().message));
  exit.opened_row(*row);
  // Owed from here on, so that a run that stops before its passes leaves their day to fetch.
  const bool single_day = date_from == date_to;
  // A longer range keeps an empty record, which decide_pass does not consult.
  RunPassRecord passes = single_day ? RunPassRecord::open(*state.db, *row, range.first, options) : RunPassRecord{};
  app::emit_log_info(app, texts::format(texts::run_started, date_from, date_to));
  // The adapter gets a plain pointer to the flag, so the state must keep that flag alive for the
  // whole run.
  auto adapter = create_wb_adapter(state.sync_cancel.get());
  if (!adapter) return exit.fail(adapter.error());
  auto token = app::load_wb_token(app);
  if (!token) return exit.fail(token.error());
  auto plans = read_context(state, app, date_from, date_to);
  const app::DaySpan finance = finance_period_of(app, range);
  auto stop = std::make_shared<time::CancelFlag>();
  // Registered before the job starts, so any failure from here on sets the flag. The adapter and
  // the token were obtained earlier, so a run lacking either starts no download.
  exit.started_download(stop);
  FinanceTask finance_task = start_finance_download(app, state, *token, finance, stop);
  app::emit_log_package(app, texts::format(texts::advert_loading, date_from, date_to));

  // The dates, token, adapter and plans are moved into the run; below this point only its own
  // members hold them.
  RangeRun run{.state = state,
               .app = app,
               .date_from = std::move(date_from),
               .date_to = std::move(date_to),
               .single_day = single_day,
               .passes = std::move(passes),
               .range = range,
               .finance = finance,
               .sync_log_id = *row,
               .adapter = std::move(*adapter),
               .token = std::move(*token),
               .plans = std::move(plans)};
  // Set after the run is built, because it needs the adapter and token where they now live, and
  // before the first stage that records a loss.
  run.losses = app::RunLosses{app::TokenAccess{run.adapter, run.token}};
  if (auto days = sync_advert_and_days(run); !days) return exit.fail(days.error());
  // A refused token does not make a stage return an error; it shows only in the losses, hence the
  // check after each of the two stages.
  if (run.losses.token_refused()) return exit.fail(refused_token_failure(state, app, run.losses));
  sync_report_chunks(run);
  if (run.losses.token_refused()) return exit.fail(refused_token_failure(state, app, run.losses));
  // From here the completion closes the row and the guard itself; only an exception still comes
  // back to FailureExit.
  return complete_range_run(run, finance_task, guard);
}

}  // namespace

std::expected<std::string, std::string> sync_data_range(std::string date_from, std::string date_to,
                                                        std::optional<SyncRangeOptions> options, app::AppState& state,
                                                        const webview::AppHandle& app) {
  const auto range = checked_range(date_from, date_to);
  if (!range) return std::unexpected(range.error());
  auto guard = SyncRunGuard::begin(state, texts::format(texts::running_status, date_from, date_to));
  if (!guard) return std::unexpected(guard.error());
  // Declared outside the try block, so that the handler can still close the row and stop the
  // download that run_started had registered.
  FailureExit exit{state, *guard};
  try {
    return run_started(std::move(date_from), std::move(date_to), options.value_or(SyncRangeOptions{}), *range, state,
                       app, *guard, exit);
  } catch (const std::exception& failure) {
    return exit.fail(failure.what());
  }
}

}  // namespace quillon::sync
