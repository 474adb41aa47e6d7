#pragma once
// The error of the marketplace client. Commands turn it into a Russian text for the interface
// (display_text); debug_form names the variant and its fields for diagnostics.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/json/read_error.h"

namespace quillon::market {

struct MarketplaceError {
  struct Auth {
    std::string message;
  };
  struct Forbidden {
    std::string message;
  };
  struct InvalidInput {
    std::string message;
  };
  struct RateLimited {
    std::optional<std::uint64_t> retry_after_seconds;
  };
  // A status outside 200 to 299 with the whole answer body; its display text shows the body's own
  // message where it tells the merchant something (answer_message.h), never the body.
  struct Http {
    std::uint16_t status = 0;
    std::string body;
  };
  // Building the HTTP client, sending a request or reading an answer body failed; the client's text.
  struct HttpClientBuildError {
    std::string client_error;
    // The request surely never reached the server (see TransportFailure).
    bool not_sent = false;
  };
  struct Network {
    std::string cause;
  };
  // The JSON reader's error text: a body cut short or no JSON at all.
  struct Parse {
    std::string reader_error;
  };
  // A well-formed answer that is not the endpoint's record: where it departs (`path`, empty for the
  // answer as a whole), how, in the merchant's words (`refusal`), and the reader's own text. The
  // same request would bring the same answer back, so it is not asked again.
  struct NotTheRecord {
    std::string path;
    std::string refusal;
    std::string reader_error;
  };
  struct ApiContract {
    std::string message;
  };
  struct Usupported {
    std::string marketplace;
    std::string operation;
  };
  struct Unsupported_mp {};
  struct Timeout {};
  // The operation's stop flag ended a wait before the request went out (a cancel, the
  // application's end): nothing was asked.
  struct Stopped {};
  struct ResponseReadError {
    std::string text;
  };
  // Another error passed on with its own text.
  struct Other {
    std::string text;
  };

  using Variant = std::variant<Auth, Forbidden, InvalidInput, RateLimited, Http, HttpClientBuildError, Network,
                               Parse, NotTheRecord, ApiContract, Usupported, Unsupported_mp, Timeout, Stopped,
                               ResponseReadError, Other>;
  Variant value;

  template <class Alternative>
    requires std::is_constructible_v<Variant, Alternative&&> &&
             (!std::same_as<std::remove_cvref_t<Alternative>, MarketplaceError>)
  MarketplaceError(Alternative&& alternative) : value(std::forward<Alternative>(alternative)) {}

  template <class Alternative>
  const Alternative* as() const {
    return std::get_if<Alternative>(&value);
  }
};

// The marketplace refused the token for the route asked: its published 401 answer, or the client's
// Auth. Every further request of that route with that token is refused alike. Either the token
// itself is refused (malformed, expired or revoked) or it lacks the route's category: a caller that
// must tell the two apart asks the seller information, which every token may read
// (app/sync/token_access.h). A 403 is not a refusal of the token.
bool is_token_refused(const MarketplaceError& error);

// The marketplace's words for a token that lacks the category of the route asked.
inline constexpr std::string_view scope_not_allowed = "token scope not allowed";

// A 4xx answer whose body says so: the token lacks that route's category, whatever else it may do.
bool is_scope_refusal(const MarketplaceError& error);

// A JSON reader's failure, with its position: NotTheRecord when the text was well-formed JSON,
// else Parse.
MarketplaceError parse_failure(const json::ReadError& error);
// The failure as NotTheRecord, whatever the text.
MarketplaceError::NotTheRecord not_the_record(const json::ReadError& error);

std::string display_text(const MarketplaceError& error);
// The same, with an Http status followed by its standard reason phrase ("Ошибка HTTP 500 Internal
// Server Error: <message>"), as the reputation synchronisation words its failures.
std::string display_text_with_reason(const MarketplaceError& error);
// "Ошибка HTTP 500 Internal Server Error: <message>", or without ": <message>" when the body has none.
std::string http_failure_with_reason(std::uint16_t status, std::string_view body);
std::string debug_form(const MarketplaceError& error);

}  // namespace quillon::market
