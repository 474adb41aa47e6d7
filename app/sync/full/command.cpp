/*
 * Runs one full synchronisation under the guard and turns its outcome into a closed log row, a
 * status and a reply. `sync_data` takes the guard and catches exceptions; `run_started` opens the
 * row, runs the body and picks the ending. The row's id lives in `sync_data` and is filled through
 * a reference, so the exception handler can still close a row that was already open.
 */
#include "app/sync/full/command.h"

#include <exception>
#include <optional>

#include "app/db/database.h"
#include "app/events/log_lines.h"
#include "app/sync/full/run.h"
#include "app/sync/run_end.h"
#include "app/sync/run_guard.h"
#include "app/sync/store/sync_log.h"
#include "app/sync/texts.h"

namespace quillon::sync {
namespace {

namespace texts = app::sync_texts;

RunEndTexts full_end_texts() {
  return RunEndTexts{
      .finished_status = std::string{texts::full_finished_status},
      .finished_line = texts::full_all_written,
      .finished_notice = std::string{texts::full_finished_notice},
      .partial_status = std::string{texts::full_partial_status},
      .partial_line = std::string{texts::full_partial_finished},
  };
}

std::expected<std::string, std::string> run_started(bool load_sizes, app::AppState& state,
                                                    const webview::AppHandle& app, SyncRunGuard& guard,
                                                    std::optional<std::int64_t>& row) {
  // Cleared before the body runs, so that a cancel left over from an earlier run does not mark
  // this one as cancelled.
  state.sync_cancel->clear();
  const auto opened = start_sync_log(*state.db, std::nullopt, std::nullopt);
  if (!opened) {
    const std::string error = texts::format(texts::sync_log_failed, opened.error().message);
    guard.end_failed(error);
    return std::unexpected(error);
  }
  row = *opened;
  auto body = sync_data_body(app, state, load_sizes);
  // Read right after the body and kept, so a cancel that arrives during the closing work does not
  // change the ending.
  const bool cancelled = state.sync_cancel->is_set();
  // Tested before the cancel: a body that failed is recorded as an error even when the user also
  // cancelled.
  if (!body) {
    (void)finish_sync_log(*state.db, *row, "error", body.error());
    guard.end_failed(body.error());
    return std::unexpected(body.error());
  }
  const RunEndTexts end_texts = full_end_texts();
  // The run does not stop at a cancel: it went its whole way and says so before it is recorded as
  // cancelled. A refused token is a failure whatever the flag says.
  if (cancelled && !body->losses.token_refused()) {
    note_missing_categories(state, app, body->losses);
    // A run that fetched nothing gets no closing lines, though its row is still closed as
    // cancelled.
    if (!body->fetched_nothing) emit_closing_lines(app, body->losses, end_texts);
    (void)finish_sync_log(*state.db, *row, "cancelled", cancelled_log_message_of(state));
    guard.end(std::string{texts::full_cancelled_status}, false);
    return std::string{texts::reply_ok};
  }
  return close_run({state, app, guard, *row}, body->losses, body->fetched_nothing, end_texts);
}

}  // namespace

std::expected<std::string, std::string> sync_data(bool load_sizes, app::AppState& state,
                                                  const webview::AppHandle& app) {
  app::emit_log_info(app, texts::full_started);
  auto guard = SyncRunGuard::begin(state, std::string{texts::full_running_status});
  if (!guard) return std::unexpected(guard.error());
  std::optional<std::int64_t> row;
  try {
    return run_started(load_sizes, state, app, *guard, row);
  } catch (const std::exception& failure) {
    const std::string error = failure.what();
    // An exception thrown before the row was opened leaves nothing to close.
    if (row) (void)finish_sync_log(*state.db, *row, "error", error);
    guard->end_failed(error);
    return std::unexpected(error);
  }
}

}  // namespace quillon::sync
