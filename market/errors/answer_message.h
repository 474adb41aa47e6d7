#pragma once
// What a refused answer says in its own words, for the sentence the merchant reads: the message of
// the marketplace's and Google's published error bodies (`detail`, `errorText`, `message`, a text
// `error` or Google's `error` object, the first of `errors`, `title`), a short plain-text body as it
// stands. Never the body's JSON, and never an English message that tells the merchant nothing the
// status does not: one that carries a request or limiter id, one that only names the status
// ("Too Many Requests", "something went wrong"), and every English message of a refused token
// (401), a refused route (403), a rate limit (429) or a failing server (5xx), whose status says it
// all. The whole body goes to the console for support (market/http/base_adapter.cpp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon::market {

// The body's own message on one line of at most 300 characters (cut with "…"); none when the body
// says nothing the merchant can use (empty, markup, JSON without a message, a message as above).
std::optional<std::string> answer_own_message(std::uint16_t status, std::string_view body);

// "Ошибка HTTP 429", followed by ": " and the body's own message when it has one.
std::string http_failure_text(std::uint16_t status, std::string_view body);

}  // namespace quillon::market
