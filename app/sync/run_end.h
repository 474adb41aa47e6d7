#pragma once
// The closing of a synchronisation run that went its whole way, decided by what it lost
// (app/sync_contract/run_losses.h): the one place that turns that record into the run's `sync_log` row, its status
// line, its closing log lines and its reply. The first that holds:
// - the marketplace refused the token: the row 'error' with token_refused's text, the cabinet shown
//   as not connected (as after a refused `connect_wildberries`, so that the next run is refused at
//   its start rather than sent blind), the status "❌ Ошибка: <text>", an error line, the text as
//   the error reply;
// - nothing was fetched at all: the same with "Нет данных: все запросы к Wildberries завершились
//   ошибкой", the connection left alone;
// - a set was lost: one warning per lost set with its days and first cause, the partial closing
//   warning, the row 'partial' with "Загружено не всё: <sets and days>", the partial status line,
//   and "PARTIAL: <that message>" as the reply. Only 'success' counts as synced (the gaps, the last
//   sync time), so `last_sync` stays;
// - otherwise the row 'success' "OK", the finished status, `last_sync` stamped, the finished lines,
//   the reply "OK".
// The records the run left out for want of their key or day are no loss: whichever good end it
// reaches, one warning line before the closing lines counts them.
// Unless the token was refused, each category the token was found to lack gets its warning line
// with the mend first and the cabinet's record of them is brought up to date
// (app/token/missing_categories.h); the partial and the "OK" message then name them: "OK. Токен без доступа
// к категориям: «Продвижение»".
// A cancelled run is closed by its own command, unless its token was refused, which comes first,
// with the message of cancelled_log_message_of. A failed `finish_sync_log` is ignored.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "app/state/app_state.h"
#include "app/sync/run_guard.h"
#include "app/sync_contract/run_losses.h"
#include "platform/webview/app_handle.h"

namespace quillon::sync {

inline constexpr std::string_view sync_partial_status = "partial";

// The `sync_log` message of a cancelled run: "Остановлено при закрытии приложения" when the
// application's stop ended it, else "Отменено пользователем".
std::string_view cancelled_log_message_of(const app::AppState& state);

// The texts of one synchronisation's two good ends.
struct RunEndTexts {
  std::string finished_status;
  std::string_view finished_line;  // a success line
  std::string finished_notice;
  std::string partial_status;
  std::string partial_line;  // a warning line
};

struct RunClosing {
  app::AppState& state;
  const webview::AppHandle& app;
  SyncRunGuard& guard;
  std::int64_t sync_log_id;
};

std::expected<std::string, std::string> close_run(const RunClosing& closing, const app::RunLosses& losses,
                                                  bool fetched_nothing, const RunEndTexts& texts);

// The closing log lines of a run that went its whole way: the lost sets' warnings and the partial
// line, or the finished lines.
void emit_closing_lines(const webview::AppHandle& app, const app::RunLosses& losses, const RunEndTexts& texts);

// The categories the token was found to lack, as every end of a run that was not refused tells
// them: one warning line each, and the cabinet's record of them (app/token/missing_categories.h).
void note_missing_categories(app::AppState& state, const webview::AppHandle& app, const app::RunLosses& losses);

// For a run that stops at a refused token before its closing: shows the cabinet as not connected,
// logs the error line and answers the failure's text, which the caller closes the run with.
std::string refused_token_failure(app::AppState& state, const webview::AppHandle& app, const app::RunLosses& losses);

}  // namespace quillon::sync
