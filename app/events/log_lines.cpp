/*
 * Turns a log message into one event for the interface. Each public function only picks a prefix;
 * emit_log_line joins it to the message, quotes the result as JSON and hands it to emit_event,
 * ignoring a refusal. No state is kept between lines.
 */
#include "app/events/log_lines.h"

#include <string>

#include "app/events/emit_event.h"
#include "core/json/writer.h"

namespace quillon::app {
namespace {

void emit_log_line(const webview::AppHandle& app, std::string_view prefix, std::string_view message) {
  std::string line(prefix);
  line += message;
  std::string payload;
  // Quoting comes after joining, so prefix and message form a single JSON string and quotes inside
  // the message are escaped: the error message a "b" is sent as "❌ a \"b\"".
  json::append_quoted(payload, line);
  (void)emit_event(app, app_log_event, payload);
}

}  // namespace

// The two prefixes with the variation selector U+FE0F take two spaces, the others one.
void emit_log_info(const webview::AppHandle& app, std::string_view message) {
  emit_log_line(app, "\u2139\uFE0F  ", message);
}
void emit_log_success(const webview::AppHandle& app, std::string_view message) {
  emit_log_line(app, "\u2705 ", message);
}
void emit_log_error(const webview::AppHandle& app, std::string_view message) {
  emit_log_line(app, "\u274C ", message);
}
void emit_log_warning(const webview::AppHandle& app, std::string_view message) {
  emit_log_line(app, "\u26A0\uFE0F  ", message);
}
void emit_log_package(const webview::AppHandle& app, std::string_view message) {
  emit_log_line(app, "\U0001F4E6 ", message);
}
void emit_log_stats(const webview::AppHandle& app, std::string_view message) {
  emit_log_line(app, "\U0001F4CA ", message);
}
void emit_log_notice(const webview::AppHandle& app, std::string_view message) {
  emit_log_line(app, "\U0001F4E2 ", message);
}
void emit_log_progress(const webview::AppHandle& app, std::string_view message) {
  emit_log_line(app, "\u23F3 ", message);
}

}  // namespace quillon::app
