#pragma once
// A request as the host clients send it and the answer they hand back.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "market/errors/marketplace_error.h"

namespace quillon::market {

enum class HttpMethod { get, post, put };

std::string_view method_name(HttpMethod method);

// Header name to value, set on the request in this (ascending) order.
using HeaderMap = std::map<std::string, std::string>;
// Query key to value, joined in this (ascending) order.
using QueryParams = std::map<std::string, std::string>;

// Header names compare without letter case.
bool same_header_name(std::string_view a, std::string_view b);

struct HttpRequest {
  HttpMethod method = HttpMethod::get;
  std::string url;
  HeaderMap headers;
  std::optional<std::string> body;  // sent unchanged
};

// The request of `method` to `url` with these headers and, when given, this body.
HttpRequest http_request(HttpMethod method, std::string_view url, const HeaderMap& headers,
                         std::optional<std::string_view> body = {});

struct HttpResponse {
  std::uint16_t status = 0;
  // As received, in order, names as the server wrote them.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // the bytes received
  // Set when the transfer broke off after the status line: the body is incomplete.
  std::optional<std::string> body_error;

  // The first header of that name, compared without letter case.
  std::optional<std::string> header(std::string_view name) const;
  // The body as UTF-8 text, each invalid sequence replaced by U+FFFD; an incomplete body fails as
  // the client's error.
  std::expected<std::string, MarketplaceError> text() const;
  // The same, moving a valid body out instead of copying it.
  std::expected<std::string, MarketplaceError> take_text() &&;
};

}  // namespace quillon::market
