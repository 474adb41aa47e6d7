/*
 * Finds the JSON text of one argument per call and builds the error texts. The first look-up
 * parses the payload and keeps its members, and the place of any raw bytes, for later keys.
 */
#include "app/dispatch/argument_reader.h"

#include <fmt/format.h>

namespace quillon::app {

std::expected<std::optional<std::string_view>, std::string> ArgumentReader::value_text(std::string_view key,
                                                                                      bool optional) {
  if (payload_.is_bytes() && payload_.arguments().empty()) {
    return std::unexpected(argument_error(
        key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command_, key)));
  }
  if (!split_) {
    auto parsed = json::Arguments::parse(payload_.is_bytes() ? payload_.arguments() : payload_.content());
    if (!parsed) return std::unexpected(argument_error(key, parsed.error().text()));
    if (payload_.is_bytes()) {
      auto place = json::read<std::vector<std::string>>(payload_.bytes_at(), json::Use::arguments);
      // An empty place has to fail here, because place_bytes takes an empty bytes_at_ to mean that
      // no raw bytes were sent.
      if (!place || place->empty()) return std::unexpected(argument_error(key, "the place of the call's bytes is unreadable"));
      bytes_at_ = std::move(*place);
    }
    members_ = std::move(*parsed);
    // Set only once all parsing has succeeded, so after a failure the next key parses again and
    // reports the error under its own name.
    split_ = true;
  }
  const auto found = members_.find(key);
  if (!found && !optional) {
    return std::unexpected(argument_error(key, fmt::format("command {} missing required key {}", command_, key)));
  }
  return found;
}

void ArgumentReader::fill(Bytes& bytes) const {
  // Copies the bytes and leaves the payload's content in place, unlike the string overload.
  const std::string& raw = payload_.content();
  bytes.assign(raw.begin(), raw.end());
}

void ArgumentReader::fill(std::string& bytes) { bytes = payload_.take_content(); }

std::string ArgumentReader::argument_error(std::string_view key, std::string_view reason) const {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason);
}

}  // namespace quillon::app
