/*
 * Decides whether a client may be built for an address by parsing it with libcurl's URL functions
 * and judging the scheme and host they report, not the raw text.
 */
#include "market/http/base_url_check.h"

#include <curl/curl.h>

#include <memory>

#include <fmt/format.h>

namespace quillon::market {
namespace {

// Strings from curl_url_get belong to the caller and must be released with curl_free, not delete.
struct UrlPartDeleter {
  void operator()(char* part) const { curl_free(part); }
};
using UrlPart = std::unique_ptr<char, UrlPartDeleter>;

// Gives null when the address lacks the part or the call fails, so callers test it before use.
UrlPart url_part(CURLU* url, CURLUPart which) {
  char* part = nullptr;
  if (curl_url_get(url, which, &part, 0) != CURLUE_OK) return nullptr;
  return UrlPart{part};
}

bool is_loopback(std::string_view host) { return host == "127.0.0.1" || host == "[::1]" || host == "localhost"; }

}  // namespace

std::expected<void, std::string> check_base_url(std::string_view url) {
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed{curl_url(), &curl_url_cleanup};
  const std::string text{url};
  // Flags of 0 let libcurl guess no scheme, so a bare "example.com" fails here.
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    return std::unexpected(fmt::format("the host address does not parse: {}", url));
  }
  const UrlPart scheme = url_part(parsed.get(), CURLUPART_SCHEME);
  const UrlPart host = url_part(parsed.get(), CURLUPART_HOST);
  const std::string_view scheme_text = scheme ? scheme.get() : "";
  if (scheme_text == "https") return {};
  if (scheme_text == "http" && host && is_loopback(host.get())) return {};
  if (scheme_text == "http") return std::unexpected(fmt::format("plain http is allowed only to this machine: {}", url));
  return std::unexpected(fmt::format("the host address is not https: {}", url));
}

}  // namespace quillon::market
