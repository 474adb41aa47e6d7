#pragma once
// Named events for the interface, sent to every listener of the application.

#include <expected>
#include <string>
#include <string_view>

#include "platform/webview/app_handle.h"

namespace quillon::app {

// Sends `payload_json` (well-formed JSON text) under `name`; the sink's refusal comes back to the
// caller, who decides whether it matters (the emitters of this application ignore it).
std::expected<void, std::string> emit_event(const webview::AppHandle& app, std::string_view name,
                                            std::string_view payload_json);

}  // namespace quillon::app
