#pragma once
// Finding the managed AppState for a command, as its wrapper does after reading the arguments.

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"

namespace quillon::app {

// The state registered with the shell, or the error text naming the command.
std::expected<std::shared_ptr<AppState>, std::string> lookup_app_state(const webview::AppHandle& app,
                                                                       std::string_view command);

}  // namespace quillon::app
