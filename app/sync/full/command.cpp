#include "app/sync/full/command.h"

#include <exception>
#include <optional>

#include "app/db/database.h"
#include "app/events/log_lines.h"
#include "app/sync/full/run.h"
#include "app/sync/run_guard.h"
#include "app/sync/store/sync_log.h"
#include "app/sync/texts.h"

namespace quillon::app {
namespace {

namespace texts = sync_texts;

std::expected<std::string, std::string> run_started(bool load_sizes, AppState& state, const webview::AppHandle& app,
                                                    SyncRunGuard& guard, std::optional<std::int64_t>& row) {
  state.sync_cancel->clear();
  const auto opened = db::start_sync_log(*state.db, std::nullopt, std::nullopt);
  if (!opened) {
    const std::string error = texts::format(texts::sync_log_failed, opened.error().message);
    guard.end_failed(error);
    return std::unexpected(error);
  }
  row = *opened;
  auto body = sync_data_body(app, state, load_sizes);
  const bool cancelled = state.sync_cancel->is_set();
  if (!body) {
    (void)db::finish_sync_log(*state.db, *row, "error", body.error());
    guard.end_failed(body.error());
    return std::unexpected(body.error());
  }
  if (cancelled) {
    (void)db::finish_sync_log(*state.db, *row, "cancelled", texts::cancelled_log_message);
    guard.end(std::string{texts::full_cancelled_status}, false);
  } else if (body->fetched_nothing) {
    (void)db::finish_sync_log(*state.db, *row, "error", texts::nothing_fetched);
    emit_log_error(app, texts::nothing_fetched);
    guard.end_failed(texts::nothing_fetched);
    return std::unexpected(std::string{texts::nothing_fetched});
  } else {
    (void)db::finish_sync_log(*state.db, *row, "success", texts::reply_ok);
    guard.end(std::string{texts::full_finished_status}, true);
  }
  return std::move(body->reply);
}

}  // namespace

std::expected<std::string, std::string> sync_data(bool load_sizes, AppState& state, const webview::AppHandle& app) {
  emit_log_info(app, texts::full_started);
  auto guard = SyncRunGuard::begin(state, std::string{texts::full_running_status});
  if (!guard) return std::unexpected(guard.error());
  std::optional<std::int64_t> row;
  try {
    return run_started(load_sizes, state, app, *guard, row);
  } catch (const std::exception& failure) {
    const std::string error = failure.what();
    if (row) (void)db::finish_sync_log(*state.db, *row, "error", error);
    guard->end_failed(error);
    return std::unexpected(error);
  }
}

}  // namespace quillon::app
