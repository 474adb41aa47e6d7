/*
 * Reads one named text from a command's JSON payload, turning each failure into a refusal with one
 * common opening.
 */
#include "platform/webview/plugin_args.h"

#include "core/json/arguments.h"
#include "core/json/json.h"

#include <fmt/format.h>

namespace quillon::webview {

std::expected<std::string, std::string> text_argument(const Payload& payload, std::string_view command,
                                                      std::string_view key) {
  // A missing key "url" of "plugin:opener|open_url" reads: invalid args `url` for command
  // `plugin:opener|open_url`: command plugin:opener|open_url missing required key url.
  const auto refuse = [&](std::string_view reason) {
    return std::unexpected(fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason));
  };
  // Checked before parsing, as a bytes payload has no keys to look up.
  if (payload.is_bytes()) {
    return refuse(fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command, key));
  }
  auto arguments = json::Arguments::parse(payload.content());
  if (!arguments) return refuse(arguments.error().text());
  const auto value = arguments->find(key);
  if (!value) return refuse(fmt::format("command {} missing required key {}", command, key));
  auto text = json::read<std::string>(*value, json::Use::arguments);
  if (!text) return refuse(text.error().text());
  return std::move(*text);
}

}  // namespace quillon::webview
