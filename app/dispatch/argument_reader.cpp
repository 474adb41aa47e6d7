#include "app/dispatch/argument_reader.h"

#include <fmt/format.h>

namespace quillon::app {

std::expected<std::optional<std::string_view>, std::string> ArgumentReader::value_text(std::string_view key,
                                                                                      bool optional) {
  if (payload_.is_bytes()) {
    return std::unexpected(argument_error(
        key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command_, key)));
  }
  if (!split_) {
    auto parsed = json::Arguments::parse(payload_.content());
    if (!parsed) return std::unexpected(argument_error(key, parsed.error().text()));
    members_ = std::move(*parsed);
    split_ = true;
  }
  const auto found = members_.find(key);
  if (!found && !optional) {
    return std::unexpected(argument_error(key, fmt::format("command {} missing required key {}", command_, key)));
  }
  return found;
}

std::string ArgumentReader::argument_error(std::string_view key, std::string_view reason) const {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason);
}

}  // namespace quillon::app
