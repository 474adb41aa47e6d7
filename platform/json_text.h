#pragma once
// The two JSON services of the platform layer: checking that a body is JSON before it reaches a
// command, and quoting a text inside the JSON that the platform writes itself (replies on the
// event stream, test records).

#include <expected>
#include <string>
#include <string_view>

namespace quillon::platform {

// Fails with the JSON reader's message when `text` is not one well-formed JSON value.
std::expected<void, std::string> check_well_formed_json(std::string_view text);

// `text` as a JSON string literal, appended to `out`.
void append_json_string(std::string& out, std::string_view text);

}  // namespace quillon::platform
