#include "platform/webview/plugin_args.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace quillon::webview {

std::expected<std::string, std::string> text_argument(const Payload& payload, std::string_view command,
                                                      std::string_view key) {
  const auto refuse = [&](std::string_view reason) {
    return std::unexpected(fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason));
  };
  if (payload.is_bytes()) {
    return refuse(fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command, key));
  }
  // The payload was checked when the call was made, so this parse does not fail.
  const auto arguments = nlohmann::json::parse(payload.content(), nullptr, false);
  const auto found = arguments.is_object() ? arguments.find(key) : arguments.end();
  if (found == arguments.end()) return refuse(fmt::format("command {} missing required key {}", command, key));
  if (!found->is_string()) return refuse(fmt::format("invalid type: {}, expected a string", found->type_name()));
  return found->get<std::string>();
}

}  // namespace quillon::webview
