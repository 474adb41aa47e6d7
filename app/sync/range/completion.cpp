/*
 * Finishes a range run: collects the background finance download, stores it, rebuilds the order
 * days and profit metrics that depend on it, runs the single-day passes and closes the run with
 * its reply. complete_range_run keeps the order, since later steps build on what earlier ones
 * wrote. A failed step is logged and the sequence goes on, with lost data added to the run's
 * losses, which are handed to close_run at the end. A cancel ends the run only after the finance
 * data already received has been stored.
 */
#include "app/sync/range/completion.h"

#include <optional>
#include <set>
#include <span>

#include "app/analytics/pnl/pnl_metrics.h"
#include "app/analytics/store/financial_reports.h"
#include "app/db/database.h"
#include "app/events/log_lines.h"
#include "app/raw/order_days.h"
#include "app/raw/raw_to_db_mapper.h"
#include "app/sync/geography_without_finance.h"
#include "app/sync/range/orders_geo.h"
#include "app/sync/range/passes.h"
#include "app/sync/rows_without_key.h"
#include "app/sync/run_end.h"
#include "app/sync/store/sync_log.h"
#include "app/sync/texts.h"
#include "app/sync_contract/raw_kinds.h"

namespace quillon::sync {
namespace {

namespace texts = app::sync_texts;

// A download that did not end with its chunks loses the whole finance period.
std::vector<market::FinanceChunkEntry> finance_lost(RangeRun& run, std::string_view line, const std::string& cause) {
  app::emit_log_warning(run.app, texts::format(line, cause));
  run.losses.lose(texts::set_finance, run.finance, cause);
  // The empty list sends the run down the path of a report without chunks: nothing is stored, but
  // the profit metrics are still recomputed.
  return {};
}

// Waits for the download to end and unwraps its answer layer by layer: no result at all, a failure
// of the task, a failure of the download. Each of these loses the whole period, while a success
// may still lose single spans.
std::vector<market::FinanceChunkEntry> join_finance(RangeRun& run, FinanceTask& finance_task) {
  auto joined = finance_task.result.receive();
  if (!joined) return finance_lost(run, texts::finance_join_failed, std::string{texts::finance_task_cancelled});
  if (!*joined) return finance_lost(run, texts::finance_join_failed, joined->error());
  if (!**joined) return finance_lost(run, texts::finance_download_failed, (*joined)->error());
  FinanceDownloaded& downloaded = ***joined;
  // One chunk is enough to count as an answer, even if it has no rows.
  if (!downloaded.chunks.empty()) run.losses.note_answered(texts::set_finance);
  for (const market::FinanceChunkEntry& chunk : downloaded.chunks) {
    run.losses.left_out().add(texts::unreadable_finance, chunk.rows.left_out);
  }
  // Only the skipped days are lost. If 8 to 14 March of a period from 1 to 14 March was skipped,
  // the chunks of 1 to 7 March are still kept.
  for (const market::FailedSpan& span : downloaded.skipped) {
    const app::DaySpan days{span.first_day, span.last_day};
    app::emit_log_warning(
        run.app, texts::format(texts::finance_skipped, app::days_text(days), market::display_text(span.error)));
    run.losses.lose(texts::set_finance, days, span.error);
  }
  return std::move(downloaded.chunks);
}

// Puts all chunks under one hold of the database. A failed put is logged and counted but is no
// loss of the run, because the report rows are written from memory in a separate step.
void keep_finance_chunks(RangeRun& run, const std::vector<market::FinanceChunkEntry>& chunks) {
  std::uint32_t saved = 0;
  std::uint32_t empty = 0;
  std::uint32_t errors = 0;
  const auto held = run.database().with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    for (const market::FinanceChunkEntry& chunk : chunks) {
      // An empty chunk is counted but puts nothing into the raw store.
      if (chunk.rows.empty()) {
        ++empty;
        continue;
      }
      // The body is written anew from the parsed rows, so lines that could not be read are not in
      // it. Its key is the chunk's own first and last day.
      std::string body;
      market::write_wb_detail_report_items(chunk.rows, body);
      const auto put = app::put_raw_answer(connection, run.state.vault_root, app::wb_financial,
                                           app::wb_financial.params(chunk.first_day, chunk.last_day), body);
      if (put) {
        ++saved;
      } else {
        app::emit_log_warning(run.app, texts::format(texts::finance_put_failed, time::format_day(chunk.first_day),
                                                     time::format_day(chunk.last_day), put.error().message()));
        ++errors;
      }
    }
    // Success is returned whatever the single puts did, so one bad chunk does not hold back the
    // rest; the check below concerns the connection itself.
    return {};
  });
  if (!held) {
    app::emit_log_warning(run.app, texts::format(texts::finance_put_failed, time::format_day(run.finance.first),
                                                 time::format_day(run.finance.last), held.error().message));
    // Counts once for the whole period: three chunks without a connection give 0 saved, 0 empty
    // and 1 error.
    ++errors;
  }
  if (saved + empty + errors > 0) {
    app::emit_log_info(run.app, texts::format(texts::finance_raw_summary, text::count_ru(saved, texts::chunks),
                                              text::count_ru(empty, texts::empty_chunks), text::count_ru(errors, texts::errors)));
  }
}

// The run's report lines, then every order day of their sales rewritten from the stored report.
void write_finance_and_orders(RangeRun& run, std::span<const market::WBDetailReportItem> lines) {
  const raw::KeyedRows<analytics::FinancialReportRow> mapped = raw::map_financial_rows(lines);
  const std::vector<analytics::FinancialReportRow>& rows = mapped.rows;
  count_left_out(run.app, mapped.left_out_without_key, texts::finance_without_key);
  // A failed insert loses the finance period but does not return; the order days below are still
  // rewritten.
  if (auto written = analytics::insert_financial_report_rows(run.database(), rows); written) {
    app::emit_log_success(run.app, texts::format(texts::finance_written, text::count_ru(rows.size(), texts::rows)));
  } else {
    app::emit_log_warning(run.app, texts::format(texts::finance_write_failed, written.error().message));
    run.losses.lose(texts::set_finance, run.finance, written.error().message);
  }
  // The days come from the sales, not from the run's range: a sale reported on 5 March for an
  // order of 1 March rewrites 1 March. The insert has to come first, as the rewrite reads the
  // stored report.
  const std::set<std::string> order_days = raw::sale_order_days(rows);
  const raw::RewrittenOrderDays rewritten = raw::rewrite_order_days(run.database(), order_days);
  for (const auto& [day, message] : rewritten.failed) {
    app::emit_log_warning(run.app, texts::format(texts::orders_day_write_failed, day, message));
    // A loss needs a calendar day, so a day text that does not parse appears in the warning only.
    if (const auto parsed = time::parse_day(day)) run.losses.lose(texts::set_orders, {*parsed, *parsed}, message);
  }
  if (rewritten.rows > 0) {
    app::emit_log_success(run.app, texts::format(texts::orders_written, text::count_ru(rewritten.rows, texts::rows),
                                                   text::count_ru(order_days.size(), texts::days)));
  }
}

// Covers the finance period, which can be wider than the range asked for, because the report lines
// just written cover it too.
void recompute_pnl(RangeRun& run) {
  const std::string first = time::format_day(run.finance.first);
  const std::string last = time::format_day(run.finance.last);
  app::emit_log_package(run.app, texts::format(texts::pnl_running, first, last));
  if (auto count = analytics::materialize_pnl_metrics(run.database(), first, last); count) {
    app::emit_log_success(run.app, texts::format(texts::pnl_done, text::count_ru(*count, texts::metrics)));
  } else {
    // The dashboard would keep figures of a report it no longer matches.
    app::emit_log_warning(run.app, texts::format(texts::pnl_failed, count.error().message));
    run.losses.lose(texts::set_pnl, run.finance, count.error().message);
  }
}

// The texts of one pass, filled by position. All fields have the same type, so a changed order
// here or at a call would compile and mix them up. The views own nothing; their texts must outlive
// the call.
struct PassTexts {
  std::string_view pass;  // its name in the run's record
  std::string_view set;   // what the pass asks for and may lose
  std::string_view multi_day;
  std::string_view off;
  std::string_view cancelled;
  std::string_view running;
};

// A single day runs a pass its options ask for or the day still owes. The pass has the day unless
// it lost something of it or the token was refused meanwhile.
void decide_pass(RangeRun& run, const PassTexts& pass_texts, const app::RangePass& pass) {
  if (!run.single_day) return app::emit_log_info(run.app, pass_texts.multi_day);
  if (!run.passes.wants(pass_texts.pass)) return app::emit_log_info(run.app, pass_texts.off);
  // Leaving here without recording the pass keeps it owed, so a later run of the day can fetch it.
  if (run.cancelled()) return app::emit_log_info(run.app, pass_texts.cancelled);
  // A set that may not be asked for skips the request and still goes on to the record below, so
  // the day does not keep owing it.
  if (run.losses.may_ask(pass_texts.set)) {
    app::emit_log_info(run.app, pass_texts.running);
    // A pass that was not set is not called. The first day of the range is the whole range here,
    // since longer ones have returned above.
    if (pass) pass(app::RangePassContext{run.state, run.app, run.adapter, run.token, run.range.first, run.losses});
    if (run.losses.token_refused() || run.losses.lost(pass_texts.set)) return;
  }
  run.passes.had(pass_texts.pass);
}

// True only if every source came back empty. Seven days fetched without funnel or stocks, no
// report chunk and no finance chunk give true; stocks on one of those days give false. Requiring a
// fetched day keeps a run whose day loop did not get to any day from counting as empty.
bool fetched_nothing(const RangeRun& run, bool no_finance_chunk) {
  return no_finance_chunk && run.chunks_fetched == 0 && run.days_fetched > 0 && run.days_with_funnel == 0 &&
         run.days_with_stocks == 0;
}

}  // namespace

std::expected<std::string, std::string> complete_range_run(RangeRun& run, FinanceTask& finance_task, SyncRunGuard& guard) {
  app::emit_log_info(run.app, texts::finance_waiting);
  // The geography and the finance report wait on limits of their own: its pages go out while the
  // download waits for its next one, once there are report lines to want it for.
  std::optional<OrdersGeoDownload> geography;
  // The wait ends with the first chunk that has rows, or when the job closes the channel without
  // any; in the second case no geography is asked for.
  if (finance_task.lines.receive() && run.losses.may_ask(texts::set_geography)) geography = download_orders_geo(run);
  const std::vector<market::FinanceChunkEntry> chunks = join_finance(run, finance_task);
  // Placed after the join, so the losses already tell what happened to the finance report.
  if (!geography) lose_geography_without_finance(run.app, run.losses, run.range);
  std::vector<market::WBDetailReportItem> lines;
  for (const auto& chunk : chunks) lines.insert(lines.end(), chunk.rows.begin(), chunk.rows.end());
  app::emit_log_success(run.app, texts::format(texts::finance_received, text::count_ru(lines.size(), texts::rows),
                                                 text::count_ru(chunks.size(), texts::chunks)));
  if (!chunks.empty()) keep_finance_chunks(run, chunks);
  // A download that failed after its first rows also leaves no lines, and geography pages fetched
  // meanwhile are then not written.
  if (!lines.empty()) {
    write_finance_and_orders(run, lines);
    if (geography && !run.losses.token_refused()) write_orders_geo(run, *geography);
  }
  // Runs even when no lines came, over whatever report the database holds for the period.
  recompute_pnl(run);
  if (!run.losses.token_refused()) {
    const app::RangePasses& passes = range_passes();
    decide_pass(run,
                {pass_compliance, texts::set_compliance, texts::compliance_multi_day, texts::compliance_off,
                 texts::compliance_cancelled, texts::compliance_running},
                passes.compliance);
    decide_pass(run,
                {pass_reputation, texts::set_reputation, texts::reputation_multi_day, texts::reputation_off,
                 texts::reputation_cancelled, texts::reputation_running},
                passes.reputation);
  }

  // A refused token outranks a cancel: such a run goes on to close_run below.
  if (run.cancelled() && !run.losses.token_refused()) {
    note_missing_categories(run.state, run.app, run.losses);
    (void)finish_sync_log(run.database(), run.sync_log_id, "cancelled", cancelled_log_message_of(run.state));
    guard.end(texts::format(texts::cancelled_status, run.date_from, run.date_to), true);
    app::emit_log_warning(run.app, texts::format(texts::cancelled_warning, run.date_from, run.date_to));
    app::emit_log_notice(run.app, texts::format(texts::cancelled_notice, run.date_from, run.date_to));
    // A cancelled run answers with a value, not an error, so the caller does not see a failure.
    return std::string{texts::reply_cancelled};
  }
  // Both sets of texts are prepared, the finished and the partial one, because the outcome is
  // settled in close_run, which receives the losses.
  const RunEndTexts end_texts{
      .finished_status = texts::format(texts::finished_status, run.date_from, run.date_to),
      .finished_line = texts::finished_success,
      .finished_notice = texts::format(texts::finished_notice, run.date_from, run.date_to),
      .partial_status = texts::format(texts::partial_status, run.date_from, run.date_to),
      .partial_line = texts::format(texts::partial_finished, run.date_from, run.date_to),
  };
  return close_run({run.state, run.app, guard, run.sync_log_id}, run.losses, fetched_nothing(run, chunks.empty()),
                   end_texts);
}

}  // namespace quillon::sync
