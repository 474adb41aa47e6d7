#pragma once
// Google's addresses for the sign-in and the spreadsheet service. For tests, QUILLON_GOOGLE_BASE_URL=B
// moves them to B/accounts/o/oauth2/v2/auth, B/oauth2/token and B/sheets/ (plain http to this
// machine only), and then QUILLON_GOOGLE_REDIRECT_PORT may replace the redirect port 8080, so that
// tests can run side by side.

#include <cstdint>
#include <expected>
#include <string>

namespace quillon::market {

inline constexpr char google_base_url_variable[] = "QUILLON_GOOGLE_BASE_URL";
inline constexpr char google_redirect_port_variable[] = "QUILLON_GOOGLE_REDIRECT_PORT";

struct GoogleHosts {
  std::string auth_url;
  std::string token_url;
  std::string sheets_root;  // ends with "/"
  std::uint16_t redirect_port = 8080;
};

// The fixed addresses, or the override's; fails with a text naming the variable whose value cannot
// be used (an address that is not https nor http to this machine, a port that is no number 1-65535).
std::expected<GoogleHosts, std::string> google_hosts();

// "http://127.0.0.1:<port>", nothing after the port.
std::string redirect_uri(std::uint16_t port);

}  // namespace quillon::market
