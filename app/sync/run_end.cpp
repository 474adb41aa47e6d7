/*
 * Ends a run that went its whole way by trying four outcomes in order: refused token, nothing
 * fetched, something lost, complete. close_run is the way through, and the other functions write
 * the log lines and texts it needs. In each outcome the sync_log row is closed before the guard is
 * ended, so the next run cannot start while this row is still open. The two failing ends share
 * fail.
 */
#include "app/sync/run_end.h"

#include "app/events/log_lines.h"
#include "app/sync/store/sync_log.h"
#include "app/sync/texts.h"
#include "app/token/missing_categories.h"

namespace quillon::sync {

// The application's stop is the one thing tested, so it wins when the user had cancelled as well.
std::string_view cancelled_log_message_of(const app::AppState& state) {
  return state.app_stop->is_set() ? app::sync_texts::stopped_log_message : app::sync_texts::cancelled_log_message;
}
namespace {

namespace texts = app::sync_texts;

// The row keeps the bare error, while end_failed puts its own prefix before it for the status
// line. The error is moved out last because both calls before still read it.
std::unexpected<std::string> fail(const RunClosing& closing, std::string error) {
  (void)finish_sync_log(*closing.state.db, closing.sync_log_id, "error", error);
  closing.guard.end_failed(error);
  return std::unexpected(std::move(error));
}

// The message followed by the categories the token was found to lack, when there are any.
std::string naming_missing_categories(std::string message, const app::RunLosses& losses) {
  std::string names;
  for (const app::TokenCategory* category : losses.missing_categories()) {
    if (!names.empty()) names += ", ";
    names += texts::format(texts::category_quoted, category->name);
  }
  // With no category lacking, the message comes back unchanged, so a clean run's row reads just
  // the OK text.
  if (names.empty()) return message;
  return texts::format(texts::message_with_categories, message, texts::format(texts::categories_missing, names));
}

}  // namespace

void emit_closing_lines(const webview::AppHandle& app, const app::RunLosses& losses, const RunEndTexts& end_texts) {
  // Left-out records are told before the test because they are no loss: a run with left-out
  // records and no lost set still gets the finished lines.
  for (const std::string& line : losses.left_out().lines()) app::emit_log_warning(app, line);
  if (losses.empty()) {
    app::emit_log_success(app, end_texts.finished_line);
    app::emit_log_notice(app, end_texts.finished_notice);
    return;
  }
  for (const std::string& lost : losses.causes()) app::emit_log_warning(app, texts::format(texts::lost_set_line, lost));
  app::emit_log_warning(app, end_texts.partial_line);
}

void note_missing_categories(app::AppState& state, const webview::AppHandle& app, const app::RunLosses& losses) {
  for (const app::TokenCategory* category : losses.missing_categories())
    app::emit_log_warning(app, category->missing_line);
  // Runs even when no category is missing, since the categories that answered are handed over too.
  remember_missing_categories(state, losses.token_access().token(), losses.missing_categories(),
                              losses.answered_categories());
}

// Touches neither the sync_log row nor the guard; the caller must still close both. Clearing
// wildberries_connected makes SyncRunGuard::begin refuse the next run.
std::string refused_token_failure(app::AppState& state, const webview::AppHandle& app, const app::RunLosses& losses) {
  std::string error = texts::format(texts::token_refused, losses.refusal().value_or(""));
  state.app_status.with([](app::AppStatus& status) { status.wildberries_connected = false; });
  app::emit_log_error(app, error);
  return error;
}

std::expected<std::string, std::string> close_run(const RunClosing& closing, const app::RunLosses& losses,
                                                  bool fetched_nothing, const RunEndTexts& end_texts) {
  // Must come first: a refused run may also have fetched nothing, and the later test would then
  // hide the refusal and leave the cabinet shown as connected.
  if (losses.token_refused()) return fail(closing, refused_token_failure(closing.state, closing.app, losses));
  note_missing_categories(closing.state, closing.app, losses);
  if (fetched_nothing) {
    app::emit_log_error(closing.app, texts::nothing_fetched);
    return fail(closing, std::string{texts::nothing_fetched});
  }
  emit_closing_lines(closing.app, losses, end_texts);
  if (!losses.empty()) {
    const std::string message =
        naming_missing_categories(texts::format(texts::lost_summary, losses.summary()), losses);
    (void)finish_sync_log(*closing.state.db, closing.sync_log_id, sync_partial_status, message);
    // Passing false keeps the earlier last_sync, in step with read_last_sync, which passes over
    // 'partial' rows.
    closing.guard.end(end_texts.partial_status, false);
    return texts::format(texts::reply_partial, message);
  }
  std::string message = naming_missing_categories(std::string{texts::reply_ok}, losses);
  (void)finish_sync_log(*closing.state.db, closing.sync_log_id, "success", message);
  closing.guard.end(end_texts.finished_status, true);
  return message;
}

}  // namespace quillon::sync
