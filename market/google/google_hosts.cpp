/*
 * Chooses the Google addresses from the environment. Without a base address the fixed public ones
 * are returned at once; with one, it is trimmed, checked and used as the prefix of all three
 * service addresses, and just then is the port override read.
 */
#include "market/google/google_hosts.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "market/http/base_url_check.h"

namespace quillon::market {
namespace {

// An unset variable and an empty one both come back as an empty string, which the callers take as
// "no override".
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string{} : std::string{value};
}

std::expected<std::uint16_t, std::string> redirect_port_override() {
  const std::string text = variable(google_redirect_port_variable);
  if (text.empty()) return std::uint16_t{8080};
  unsigned port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // from_chars stops at the first character that is no digit, so the end must be checked too:
  // "80a" parses as 80 but is refused. Zero, 65536 and a number too large for unsigned are refused
  // as well, which keeps the narrowing cast below exact.
  if (error != std::errc{} || end != text.data() + text.size() || port == 0 || port > 65535) {
    return std::unexpected(std::string{google_redirect_port_variable} + " is not a port number: " + text);
  }
  return static_cast<std::uint16_t>(port);
}

}  // namespace

std::expected<GoogleHosts, std::string> google_hosts() {
  std::string base = variable(google_base_url_variable);
  if (base.empty()) {
    return GoogleHosts{.auth_url = "https://accounts.google.com/o/oauth2/v2/auth",
                       .token_url = "https://oauth2.googleapis.com/token",
                       .sheets_root = "https://sheets.googleapis.com/",
                       .redirect_port = 8080};
  }
  while (base.ends_with('/')) base.pop_back();
  if (auto checked = check_base_url(base); !checked) {
    return std::unexpected(std::string{google_base_url_variable} + ": " + checked.error());
  }
  auto port = redirect_port_override();
  if (!port) return std::unexpected(port.error());
  return GoogleHosts{.auth_url = base + "/accounts/o/oauth2/v2/auth",
                     .token_url = base + "/oauth2/token",
                     .sheets_root = base + "/sheets/",
                     .redirect_port = *port};
}

std::string redirect_uri(std::uint16_t port) { return "http://127.0.0.1:" + std::to_string(port); }

}  // namespace quillon::market
