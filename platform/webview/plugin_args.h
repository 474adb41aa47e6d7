#pragma once
// Reading the arguments of the shell's own commands ("plugin:<plug-in>|<command>").

#include "platform/webview/call.h"

#include <expected>
#include <string>
#include <string_view>

namespace quillon::webview {

// The text under `key` of the payload's object. Fails, in the words of the command wrappers,
// for a bytes payload, a missing key or a value that is not a text.
std::expected<std::string, std::string> text_argument(const Payload& payload, std::string_view command,
                                                      std::string_view key);

}  // namespace quillon::webview
