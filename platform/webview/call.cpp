/*
 * Builds call payloads, letting JSON text in only after a well-formedness check and storing it
 * unchanged, while raw bytes are taken as they come.
 */
#include "platform/webview/call.h"

#include "platform/json_text.h"

#include <fmt/format.h>

namespace quillon::webview {

std::expected<Payload, std::string> Payload::from_json(std::string text) {
  if (auto checked = platform::check_well_formed_json(text); !checked) return std::unexpected(checked.error());
  return Payload(std::move(text), false);
}

Payload Payload::from_bytes(std::string bytes) { return Payload(std::move(bytes), true); }

std::expected<Payload, std::string> Payload::from_bytes_in_arguments(std::string bytes, std::string arguments,
                                                                    std::string bytes_at) {
  // Both texts are checked before anything is moved into the payload; when both are malformed, the
  // error reported is that of `arguments`.
  for (const std::string* text : {&arguments, &bytes_at}) {
    if (auto checked = platform::check_well_formed_json(*text); !checked) return std::unexpected(checked.error());
  }
  return Payload(std::move(bytes), true, std::move(arguments), std::move(bytes_at));
}

std::string command_not_found(std::string_view name) { return fmt::format("Command {} not found", name); }

}  // namespace quillon::webview
