#pragma once
// The one window of the application: a GTK window holding a WebKitGTK web view of the launch
// address. Built only when WebKitGTK 4.1 is found (QUILLON_HAVE_WINDOW).

#include "platform/webview/event_loop.h"
#include "platform/webview/shell_context.h"

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quillon::webview {

// Whether GTK can open a display; call on the main thread, before open_gtk_window.
bool gtk_display_available();

// The window, shown at once; its loop is GTK's main loop. The page's website data (its local
// storage) is kept under `data_folder` when there is one, so that it survives a restart.
std::expected<std::unique_ptr<ShellWindow>, std::string> open_gtk_window(
    const WindowSettings& settings, const std::string& address, const std::optional<std::filesystem::path>& data_folder);

}  // namespace quillon::webview
