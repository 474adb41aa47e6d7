#include "app/sync/run_end.h"

#include "app/events/log_lines.h"
#include "app/sync/store/sync_log.h"
#include "app/sync/texts.h"

namespace quillon::app {
namespace {

namespace texts = sync_texts;

std::unexpected<std::string> fail(const RunClosing& closing, std::string error) {
  (void)db::finish_sync_log(*closing.state.db, closing.sync_log_id, "error", error);
  closing.guard.end_failed(error);
  return std::unexpected(std::move(error));
}

}  // namespace

void emit_closing_lines(const webview::AppHandle& app, const RunLosses& losses, const RunEndTexts& end_texts) {
  if (losses.empty()) {
    emit_log_success(app, end_texts.finished_line);
    emit_log_notice(app, end_texts.finished_notice);
    return;
  }
  for (const std::string& lost : losses.causes()) emit_log_warning(app, texts::format(texts::lost_set_line, lost));
  emit_log_warning(app, end_texts.partial_line);
}

std::string refused_token_failure(AppState& state, const webview::AppHandle& app, const RunLosses& losses) {
  std::string error = texts::format(texts::token_refused, losses.refusal().value_or(""));
  state.app_status.with([](AppStatus& status) { status.wildberries_connected = false; });
  emit_log_error(app, error);
  return error;
}

std::expected<std::string, std::string> close_run(const RunClosing& closing, const RunLosses& losses,
                                                  bool fetched_nothing, const RunEndTexts& end_texts) {
  if (losses.token_refused()) return fail(closing, refused_token_failure(closing.state, closing.app, losses));
  if (fetched_nothing) {
    emit_log_error(closing.app, texts::nothing_fetched);
    return fail(closing, std::string{texts::nothing_fetched});
  }
  emit_closing_lines(closing.app, losses, end_texts);
  if (!losses.empty()) {
    const std::string message = texts::format(texts::lost_summary, losses.summary());
    (void)db::finish_sync_log(*closing.state.db, closing.sync_log_id, sync_partial_status, message);
    closing.guard.end(end_texts.partial_status, false);
    return texts::format(texts::reply_partial, message);
  }
  (void)db::finish_sync_log(*closing.state.db, closing.sync_log_id, "success", texts::reply_ok);
  closing.guard.end(end_texts.finished_status, true);
  return std::string{texts::reply_ok};
}

}  // namespace quillon::app
