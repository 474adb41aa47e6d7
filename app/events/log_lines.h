#pragma once
// The progress lines of long commands: one "app_log" event each, whose payload is the line as a
// JSON string, the kind's prefix immediately followed by the message (no line break, no time).
// A line that cannot be sent is dropped without a trace: logging never fails a command.

#include <string_view>

#include "platform/webview/app_handle.h"

namespace quillon::app {

inline constexpr std::string_view app_log_event = "app_log";

void emit_log_info(const webview::AppHandle& app, std::string_view message);      // "ℹ️  "
void emit_log_success(const webview::AppHandle& app, std::string_view message);   // "✅ "
void emit_log_error(const webview::AppHandle& app, std::string_view message);     // "❌ "
void emit_log_warning(const webview::AppHandle& app, std::string_view message);   // "⚠️  "
void emit_log_package(const webview::AppHandle& app, std::string_view message);   // "📦 "
void emit_log_stats(const webview::AppHandle& app, std::string_view message);     // "📊 "
void emit_log_notice(const webview::AppHandle& app, std::string_view message);    // "📢 "
void emit_log_progress(const webview::AppHandle& app, std::string_view message);  // "⏳ "

}  // namespace quillon::app
