/*
 * Helpers for building requests and reading answers, where a body that broke off is turned into an
 * error before its text is used.
 */
#include "market/http/http_types.h"

#include <algorithm>
#include <cctype>

#include "core/text/utf8.h"

namespace quillon::market {

bool same_header_name(std::string_view a, std::string_view b) {
  // The characters are taken as unsigned because std::tolower is undefined for negative values.
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string_view method_name(HttpMethod method) {
  switch (method) {
    case HttpMethod::get:
      return "GET";
    case HttpMethod::post:
      return "POST";
    case HttpMethod::put:
      return "PUT";
  }
  // Reached only by a value outside the enumeration.
  return "GET";
}

HttpRequest http_request(HttpMethod method, std::string_view url, const HeaderMap& headers,
                         std::optional<std::string_view> body) {
  return HttpRequest{
      .method = method,
      .url = std::string{url},
      .headers = headers,
      .body = body ? std::optional<std::string>{std::string{*body}} : std::nullopt,
  };
}

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_header_name(key, name)) return value;
  }
  return std::nullopt;
}

std::expected<std::string, MarketplaceError> HttpResponse::text() const {
  // The transfer error wins over the bytes that did arrive, so a partial body is never returned as
  // text.
  if (body_error) return std::unexpected(MarketplaceError::HttpClientBuildError{*body_error});
  return text::decode_lossy(body);
}

std::expected<std::string, MarketplaceError> HttpResponse::take_text() && {
  // Only a complete, valid body can be moved out unchanged; the error and the replacement of
  // invalid bytes are left to text(), which leaves the body in place.
  if (body_error || !text::is_valid_utf8(body)) return text();
  return std::move(body);
}

}  // namespace quillon::market
