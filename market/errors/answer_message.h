#pragma once
// What a refused answer says in its own words, for the sentence the merchant reads: the message of
// the marketplace's published error bodies (`detail`, `errorText`, `message`, a text `error`, the
// first of `errors`, `title`), a short plain-text body as it stands, else the status's reason
// phrase. Never the body's JSON: the whole body goes to the console for support
// (market/http/base_adapter.cpp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon::market {

// The body's own message on one line of at most 300 characters (cut with "…"); none when the body
// says nothing readable (empty, markup, JSON without a message).
std::optional<std::string> answer_own_message(std::string_view body);

// The body's own message, else the status's reason phrase; never empty.
std::string answer_message(std::uint16_t status, std::string_view body);

}  // namespace quillon::market
